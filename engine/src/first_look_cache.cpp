#include "first_look_cache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QQuickWindow>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtEndian>

#include <array>

namespace skyquill::engine {

namespace {

constexpr char kFilePrefix[] = "first-look-";
constexpr char kFileSuffix[] = ".frame";

// A kept frame is its pixels as they are in memory (32-bit, 0xffRRGGBB),
// after a header of four little-endian 32-bit words: the magic, the width,
// the height and the bytes per line. Decoding a compressed image would cost
// a start more than reading these 3.5 MB from the page cache.
constexpr quint32 kMagic = 0x4c465153;  // "SQFL"
constexpr qint64 kHeaderBytes = 16;

// The graphics API the window draws with: its adaptation's own (the software
// renderer's) or else the one Qt would pick for it.
int graphicsApiOf(const QQuickWindow& window) {
  const QSGRendererInterface* renderer = window.rendererInterface();
  return static_cast<int>(renderer != nullptr ? renderer->graphicsApi() : QQuickWindow::graphicsApi());
}

}  // namespace

QString firstLookCacheFile(const QQuickWindow& window, const QStringList& identityFiles) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (folder.isEmpty()) return {};
  const QSize pixelSize = window.size() * window.devicePixelRatio();

  QCryptographicHash key(QCryptographicHash::Sha256);
  key.addData(QByteArray(qVersion()));
  const int api = graphicsApiOf(window);
  key.addData(QByteArray::number(api));
  key.addData(QByteArray::number(pixelSize.width()) + 'x' + QByteArray::number(pixelSize.height()));
  key.addData(QByteArray::number(window.devicePixelRatio(), 'g', 6));
  for (const QString& path : identityFiles) {
    const QFileInfo file(path);
    key.addData(path.toUtf8());
    key.addData(QByteArray::number(file.size()));
    key.addData(QByteArray::number(file.lastModified().toMSecsSinceEpoch()));
  }
  // Named by graphics API first, so that a start with the other renderer
  // keeps its own frame.
  const QString name = QLatin1String(kFilePrefix) + QString::number(api) + QLatin1Char('-') +
                       QString::fromLatin1(key.result().toHex().left(32)) + QLatin1String(kFileSuffix);
  return QDir(folder).filePath(name);
}

QImage loadFirstLook(const QString& file, const QSize& pixelSize) {
  if (file.isEmpty() || pixelSize.isEmpty()) return {};
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return {};
  std::array<quint32, 4> header{};
  if (in.read(reinterpret_cast<char*>(header.data()), kHeaderBytes) != kHeaderBytes) return {};
  for (quint32& word : header) word = qFromLittleEndian(word);
  // Anything but a whole frame of this size is left unread.
  const auto width = static_cast<quint32>(pixelSize.width());
  const auto height = static_cast<quint32>(pixelSize.height());
  if (header[0] != kMagic || header[1] != width || header[2] != height || header[3] != width * 4 ||
      in.size() != kHeaderBytes + qint64{width} * 4 * height)
    return {};
  QImage frame(pixelSize, QImage::Format_RGB32);
  if (frame.isNull() || frame.bytesPerLine() != qsizetype{width} * 4) return {};
  if (in.read(reinterpret_cast<char*>(frame.bits()), frame.sizeInBytes()) != frame.sizeInBytes()) return {};
  return frame;
}

void storeFirstLook(const QString& file, const QImage& frame) {
  if (file.isEmpty() || frame.isNull()) return;
  QThreadPool::globalInstance()->start([file, frame] {
    const QFileInfo target(file);
    QDir folder = target.dir();
    if (!folder.mkpath(QStringLiteral("."))) return;
    // The API part of the name, up to its dash.
    const QString sameApi = target.fileName().section(QLatin1Char('-'), 0, 2);
    // Frames of earlier builds and sizes, and what an interrupted write left.
    const QStringList kept =
        folder.entryList({sameApi + QLatin1String("-*") + QLatin1String(kFileSuffix),
                          sameApi + QLatin1String("-*") + QLatin1String(kFileSuffix) + QLatin1String(".*")},
                         QDir::Files);
    for (const QString& name : kept)
      if (name != target.fileName()) folder.remove(name);
    // The window is opaque: no alpha channel, so that the kept frame loads
    // in the form the window is given it.
    const QImage opaque = frame.convertToFormat(QImage::Format_RGB32);
    std::array<quint32, 4> header{kMagic, static_cast<quint32>(opaque.width()), static_cast<quint32>(opaque.height()),
                                  static_cast<quint32>(opaque.bytesPerLine())};
    for (quint32& word : header) word = qToLittleEndian(word);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write(reinterpret_cast<const char*>(header.data()), kHeaderBytes);
    out.write(reinterpret_cast<const char*>(opaque.constBits()), opaque.sizeInBytes());
    out.commit();  // QSaveFile drops the whole file if a write failed
  });
}

}  // namespace skyquill::engine
