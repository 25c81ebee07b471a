/*
 * Turns what was typed on two screens into a small JSON file and back. Writing goes through
 * encodeDraft and replaces the file at draftPath; reading goes through a size-limited read and
 * then decodeDraft, which refuses the whole draft when one part does not fit. Both directions use
 * kItems and item(), so a member is read from the key it was written under. Nothing is kept
 * between calls: the caller passes in the folder and, for reading, the current time.
 */
#include "screens/clearance_draft.h"

#include "entry_rules/entry_rules.h"
#include "platform/own_files.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>

namespace skyquill {
namespace {

// The members of one clearance, in the clearance's order.
constexpr const char* kItems[] = {"clearanceLimit", "route", "altitude", "squawk", "frequency"};

// Maps a position in kItems to the member it names. Both lists must keep the same order: a swap in
// one alone would store a route under the altitude key. The index must be 0 to 4, and the pointer
// is good only as long as the clearance passed in.
QString* item(Clearance& clearance, int index) {
  QString* const items[] = {&clearance.clearanceLimit, &clearance.route, &clearance.altitude, &clearance.squawk,
                            &clearance.frequency};
  return items[index];
}

// Works on its own copy because item() hands out pointers through which the clearance could be
// changed.
QJsonObject encodeClearance(Clearance clearance) {
  QJsonObject object;
  for (int i = 0; i < 5; ++i) object.insert(QLatin1String(kItems[i]), *item(clearance, i));
  return object;
}

std::optional<Clearance> decodeClearance(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  // Together with the five lookups below this refuses extra keys as well as missing ones: a
  // missing key reads as undefined, which is not a string.
  if (object.size() != 5) return std::nullopt;
  Clearance clearance;
  for (int i = 0; i < 5; ++i) {
    const QJsonValue text = object.value(QLatin1String(kItems[i]));
    // A field shows one line: a draft holding more was not written here.
    if (!text.isString() || singleLineText(text.toString()) != text.toString()) return std::nullopt;
    *item(clearance, i) = text.toString();
  }
  return clearance;
}

std::filesystem::path draftPath(const QString& folder) {
  const QString path = QDir(folder).filePath(QString::fromUtf8(kDraftFileName));
#ifdef Q_OS_WIN
  // Wide characters here, and the bytes of encodeName elsewhere, keep folder names outside ASCII
  // intact.
  return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// A link at the name is never followed, read or written through.
constexpr platform::ReadRules kReadRules{kMaxDraftFileSize, false};
constexpr platform::WriteRules kWriteRules{kMaxDraftFileSize, true, false, false, false};

}  // namespace

// The time and the listening flag do not count: a listening screen opened with nothing typed on
// either screen is still an empty draft, which decodeDraft refuses.
bool holdsEntries(const ClearanceDraft& draft) { return draft.expected != Clearance{} || draft.actual != Clearance{}; }

QByteArray encodeDraft(const ClearanceDraft& draft) {
  QJsonObject object;
  // The time is stored as decimal text, and decodeDraft relies on that: toString() on a JSON
  // number gives an empty string, which does not convert.
  object.insert(QStringLiteral("savedAt"), QString::number(draft.savedAtMs));
  object.insert(QStringLiteral("expected"), encodeClearance(draft.expected));
  object.insert(QStringLiteral("listening"), draft.listening);
  object.insert(QStringLiteral("actual"), encodeClearance(draft.actual));
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ClearanceDraft> decodeDraft(const QByteArray& bytes, qint64 nowMs) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  if (object.size() != 4) return std::nullopt;
  ClearanceDraft draft;
  bool isNumber = false;
  draft.savedAtMs = object.value(QStringLiteral("savedAt")).toString().toLongLong(&isNumber);
  if (!isNumber) return std::nullopt;
  const std::optional<Clearance> expected = decodeClearance(object.value(QStringLiteral("expected")));
  const std::optional<Clearance> actual = decodeClearance(object.value(QStringLiteral("actual")));
  const QJsonValue listening = object.value(QStringLiteral("listening"));
  if (!expected || !actual || !listening.isBool()) return std::nullopt;
  draft.expected = *expected;
  draft.actual = *actual;
  draft.listening = listening.toBool();
  if (!holdsEntries(draft)) return std::nullopt;
  // A clock set back or forward by more than a day makes it as stale.
  if (nowMs - draft.savedAtMs > kDraftLifetimeMs || draft.savedAtMs - nowMs > kDraftLifetimeMs) return std::nullopt;
  // A draft exactly 86400000 ms from nowMs, on either side, still gets here; one more millisecond
  // refuses it.
  return draft;
}

std::optional<ClearanceDraft> readDraftFile(const QString& folder, qint64 nowMs) {
  const std::filesystem::path path = draftPath(folder);
  platform::removeStaleTemporaries(path);
  std::string bytes;
  // A missing file and a refused one look the same to the caller: no draft.
  if (platform::readOwnFile(path, bytes, kReadRules).outcome != platform::ReadOutcome::kRead) return std::nullopt;
  return decodeDraft(QByteArray::fromStdString(bytes), nowMs);
}

// savedAtMs is written as given, so the caller stamps it first, as DraftKeeper::_write does. On
// false, _write leaves its record of the file alone, so the same draft can be tried again.
bool writeDraftFile(const QString& folder, const ClearanceDraft& draft) {
  return platform::replaceOwnFile(draftPath(folder), encodeDraft(draft).toStdString(), kWriteRules).written;
}

void removeDraftFile(const QString& folder) { platform::removeOwnFile(draftPath(folder)); }

}  // namespace skyquill
