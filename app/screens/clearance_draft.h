#pragma once

#include "screens/clearance.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace skyquill {

// What the pilot had typed into the two screens that take typing, kept
// beside the settings so that a crash or a kill loses at most a moment of it.
struct ClearanceDraft {
  // When it was taken, in milliseconds since the epoch.
  qint64 savedAtMs = 0;
  // The expected-clearance screen's entries (its squawk is always empty).
  Clearance expected;
  // Whether the listening screen was open, and what was typed there.
  bool listening = false;
  Clearance actual;

  friend bool operator==(const ClearanceDraft&, const ClearanceDraft&) = default;
};

// The draft's name in the settings folder.
inline constexpr char kDraftFileName[] = "clearance-draft.json";
// A draft is a few hundred bytes; anything much larger is not one.
inline constexpr std::size_t kMaxDraftFileSize = 16 * 1024;
// A draft older than this is not offered: that flight is over.
inline constexpr qint64 kDraftLifetimeMs = 24 * 60 * 60 * 1000;

// Whether a draft holds anything typed at all.
bool holdsEntries(const ClearanceDraft& draft);

QByteArray encodeDraft(const ClearanceDraft& draft);

// The draft the bytes hold, or none: bytes that are not a draft of this
// program's (bad JSON, a missing or mistyped item, an item no field could
// show), a draft without entries, and one taken more than a day away from
// `nowMs`.
std::optional<ClearanceDraft> decodeDraft(const QByteArray& bytes, qint64 nowMs);

// The draft file in the settings folder. Reading refuses, without a word,
// anything that is not a regular file of the user's own (a link among them)
// or is larger than kMaxDraftFileSize, and what decodeDraft refuses.
std::optional<ClearanceDraft> readDraftFile(const QString& folder, qint64 nowMs);
bool writeDraftFile(const QString& folder, const ClearanceDraft& draft);
void removeDraftFile(const QString& folder);

}  // namespace skyquill
