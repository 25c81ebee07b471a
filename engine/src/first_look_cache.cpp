#include "first_look_cache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QQuickWindow>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

namespace skyquill::engine {

namespace {

constexpr char kFilePrefix[] = "first-look-";
constexpr char kFileSuffix[] = ".png";

}  // namespace

QString firstLookCacheFile(const QQuickWindow& window, const QStringList& identityFiles) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (folder.isEmpty()) return {};
  const QSize pixelSize = window.size() * window.devicePixelRatio();

  QCryptographicHash key(QCryptographicHash::Sha256);
  key.addData(QByteArray(qVersion()));
  key.addData(QByteArray::number(static_cast<int>(QQuickWindow::graphicsApi())));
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
  const QString name = QLatin1String(kFilePrefix) + QString::number(static_cast<int>(QQuickWindow::graphicsApi())) +
                       QLatin1Char('-') + QString::fromLatin1(key.result().toHex().left(32)) +
                       QLatin1String(kFileSuffix);
  return QDir(folder).filePath(name);
}

QImage loadFirstLook(const QString& file, const QSize& pixelSize) {
  if (file.isEmpty() || !QFileInfo(file).isFile()) return {};
  QImageReader reader(file, "png");
  // A damaged or foreign file is never decoded beyond its header.
  if (!reader.canRead() || reader.size() != pixelSize) return {};
  QImage frame = reader.read();
  if (frame.size() != pixelSize) return {};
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
    const QStringList kept = folder.entryList(
        {sameApi + QLatin1String("-*") + QLatin1String(kFileSuffix),
         sameApi + QLatin1String("-*") + QLatin1String(kFileSuffix) + QLatin1String(".*")},
        QDir::Files);
    for (const QString& name : kept)
      if (name != target.fileName()) folder.remove(name);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return;
    QImageWriter writer(&out, "png");
    // The window is opaque: no alpha channel, so that the kept frame loads
    // in the form the window is given it.
    if (writer.write(frame.convertToFormat(QImage::Format_RGB32))) out.commit();
    else out.cancelWriting();
  });
}

}  // namespace skyquill::engine
