// The first frame of a start, kept on disk for the next one: a start that
// finds the frame of its own installation, renderer and look shows it at
// once, before the view has drawn anything, rather than draw one first.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QImage;
class QQuickWindow;
class QSize;

namespace skyquill::engine {

// Where one installation keeps the first frame of one renderer, and the key
// of the look that a kept frame must have been drawn with.
struct FirstLookSlot {
  QString file;    // empty: there is nowhere to keep it
  QByteArray key;  // a digest of everything that decides what the frame looks like
};

// The folder that keeps the program's first frames: an absolute folder of
// the user's own, or empty when there is none. On Linux $XDG_CACHE_HOME when
// it is absolute, else .cache in the home folder ($HOME when absolute, else
// the password database's), with the program's name below it. Not created.
QString firstLookCacheFolder();

// The slot of this window's first frame. `installation` is the folder of the
// installation (one frame per installation and renderer); the key is made of
// the Qt version, the graphics API, the window's size in pixels, its scale
// and the screen's font resolution, the Qt settings of the environment (the
// QT_* and QSG_* variables: scale factors, font DPI, the controls' style
// settings), each file in `identityFiles` (the program, the application
// library, the fonts: by the build ID an ELF file carries, else by its whole
// content) and `lookKey`, what the application says
// its first frame depends on besides (its theme, say).
FirstLookSlot firstLookSlot(const QQuickWindow& window, const QString& installation, const QStringList& identityFiles,
                            const QByteArray& lookKey);

// The kept frame, or a null image when there is none or it cannot be used:
// not a regular file of the user's own (never following a symbolic link,
// never waiting on a FIFO), of another key or size, cut short or longer, or
// with pixels that do not match the checksum kept with them.
QImage loadFirstLook(const FirstLookSlot& slot, const QSize& pixelSize);

// Writes the frame in the background: a new file renamed over the slot's
// name, so that a reader sees the old frame or the new one, and what the name
// pointed to is never written through. Whatever else lies at the name (a
// link, a FIFO, an empty folder) is replaced, so that the next start finds a
// frame; nothing is written when the folder is not the user's own.
void storeFirstLook(const FirstLookSlot& slot, const QImage& frame);

// Removes the slot's kept frame, whatever lies at its name.
void forgetFirstLook(const FirstLookSlot& slot);

// The frame in the form it is kept and shown in: opaque 32-bit pixels
// (0xffRRGGBB). A grabbed frame that is opaque already is rewritten in place
// in one pass on this thread (Qt's own conversion would split it over a pool
// of threads started for it); any other goes through Qt's conversion.
QImage opaqueFrame(QImage frame);

// A digest of bytes for telling contents apart (not against an adversary):
// fast enough to check a whole frame at every start.
quint64 contentChecksum(const void* data, qsizetype size);

}  // namespace skyquill::engine
