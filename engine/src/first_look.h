// What a view's native window shows from the moment it appears until the
// view's own first frame reaches the screen: a frame of the same scene drawn
// offscreen beforehand, so that the window never shows unpainted content.
#pragma once

class QImage;
class QWindow;

namespace skyquill::engine {

// Whether this windowing system lets a window be given its first content
// before it appears.
bool canPresetFirstLook();

// Gives the (still hidden) window this frame as its content. Does nothing
// where the windowing system offers no way to do so.
void presetFirstLook(QWindow* window, const QImage& frame);

// Drops the preset content once the window draws its own frames, so that a
// later exposure never shows the stale frame.
void clearFirstLook(QWindow* window);

}  // namespace skyquill::engine
