// The first frame of a start, kept on disk for the next one: a start that
// finds the frame of its own build, renderer and window size shows it at
// once and spares a whole offscreen renderer (a second graphics context,
// its shaders and glyph caches) just to draw it again.
#pragma once

#include <QString>
#include <QStringList>

class QImage;
class QQuickWindow;
class QSize;

namespace skyquill::engine {

// The cache file for this window's first frame. Its name is made of
// everything that changes what the frame looks like: the Qt version, the
// graphics API, the window's size in pixels and its scale, and the size and
// time of each file in `identityFiles` (the program, the application library,
// the fonts). Empty when there is no folder to keep it in.
QString firstLookCacheFile(const QQuickWindow& window, const QStringList& identityFiles);

// The kept frame, or a null image when there is none, it cannot be read, or
// it is not of `pixelSize`.
QImage loadFirstLook(const QString& file, const QSize& pixelSize);

// Writes the frame in the background, atomically, and removes the frames
// that earlier builds and sizes kept with the same graphics API.
void storeFirstLook(const QString& file, const QImage& frame);

}  // namespace skyquill::engine
