#include "first_frame.h"

#include "first_look.h"
#include "platform.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QTimer>

namespace skyquill::engine {

bool FirstFrame::preset(QQuickView* view, const QStringList& identityFiles) {
  if (!canPresetFirstLook()) return true;
  // A redraw asked for again before the view's unseen first frame is in:
  // that frame reports itself; a second unseen parent would take the view
  // down with the first.
  if (unseenParent_) return false;
  view_ = view;
  view->create();
  const QSize pixelSize = view->size() * view->devicePixelRatio();
  // A window at a scale its hidden frame is not drawn at waits for its own
  // first frame rather than show a wrong one.
  if (!platform::drawsHiddenFrameAtScale(view->devicePixelRatio())) return true;
  bool keep = platform::keepsFirstLook();
  FirstLookSlot slot;
  if (keep) {
    const std::optional<QByteArray> lookKey = lookKeyOf(*view);
    slot = firstLookSlot(*view, QCoreApplication::applicationDirPath(), identityFiles, lookKey.value_or(QByteArray()));
    if (!lookKey) {
      // A look no key covers: no frame is shown or kept, and one kept
      // before (which may show what the pilot has since erased) goes.
      forgetFirstLook(slot);
      keep = false;
    }
  }
  QImage frame = keep ? loadFirstLook(slot, pixelSize) : QImage();
  if (!frame.isNull()) {
    presetFirstLook(view, frame);
    preset_ = true;
    return true;
  }
  if (keep && platform::drawsFirstFrameUnseen()) {
    drawUnseen(slot);
    return false;
  }
  frame = opaqueFrame(view->grabWindow());
  if (!presetIfDrawn(frame, pixelSize)) return true;
  if (keep) storeFirstLook(slot, frame);
  // The offscreen frame's renderer is gone again; hand its memory back.
  platform::releaseFreeHeap();
  return true;
}

bool FirstFrame::takeSwappedFrame() {
  if (unseenParent_) {
    putBackFromUnseen(opaqueFrame(view_->grabWindow()));
    return true;
  }
  if (preset_) {
    preset_ = false;
    clearFirstLook(view_);
  }
  return false;
}

// Whether the frame is shown from the map on: one of the window's size
// with drawn content. A frame of one colour is what a renderer that draws
// nothing leaves: it is neither kept nor shown in place of the view's own.
bool FirstFrame::presetIfDrawn(const QImage& frame, const QSize& pixelSize) {
  if (frame.size() != pixelSize || isOneColour(frame)) return false;
  presetFirstLook(view_, frame);
  preset_ = true;
  return true;
}

// A hidden window's frame would be drawn by a second renderer of its own
// (grabWindow), which with OpenGL costs as much again as the view's: the
// shaders are compiled once more, for another target. Instead the view is
// shown inside a parent that is never mapped, where it is exposed (X11
// reports the map) but never seen, and draws its first frame with its own
// renderer; that frame is read back, the view taken out and hidden again,
// and shown later with it preset, drawing its next frames with what its
// renderer has already built.
void FirstFrame::drawUnseen(const FirstLookSlot& slot) {
  unseenSlot_ = slot;
  unseenLookKey_ = lookKeyOf(*view_);
  unseenGeometry_ = view_->geometry();
  unseenParent_ = std::make_unique<QWindow>();
  unseenParent_->setGeometry(QRect(QPoint(0, 0), view_->size()));
  view_->setParent(unseenParent_.get());
  // Only moved when the host has placed it: setting a position makes it the
  // window's own, and one the host has not placed is the window manager's to
  // place (which puts its title bar on the screen).
  if (view_->position() != QPoint(0, 0)) view_->setPosition(0, 0);
  view_->show();
  // A server or driver that never lets an unmapped window's frame through
  // must not keep the window from ever showing: after a while it is shown
  // without a preset frame and draws its first one in sight.
  constexpr int kUnseenFrameLimitMs = 3000;
  QTimer::singleShot(kUnseenFrameLimitMs, context_, [this] {
    if (unseenParent_ && view_) putBackFromUnseen(QImage());
  });
}

// Takes the view out of its unseen parent, presets and keeps the frame it
// drew there (if any) and reports the first frame drawn.
void FirstFrame::putBackFromUnseen(const QImage& frame) {
  view_->hide();
  view_->setParent(nullptr);
  if (view_->geometry() != unseenGeometry_) view_->setGeometry(unseenGeometry_);
  unseenParent_.reset();
  // Kept only when its look is still the one its key names: the root's
  // state may have changed while it was drawn.
  if (presetIfDrawn(frame, view_->size() * view_->devicePixelRatio()) && unseenLookKey_ &&
      lookKeyOf(*view_) == unseenLookKey_)
    storeFirstLook(unseenSlot_, frame);
  unseenSlot_ = {};
  unseenLookKey_.reset();
  drawn_();
}

std::optional<QByteArray> lookKeyOf(const QQuickView& view) {
  const QQuickItem* root = view.rootObject();
  if (root == nullptr) return QByteArray();
  const QVariant key = root->property("firstLookKey");
  if (!key.isValid()) return QByteArray();
  const QByteArray text = key.toString().toUtf8();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

bool isOneColour(const QImage& image) {
  if (image.isNull()) return true;
  // Any 32-bit layout compares as it is; the first rows already differ on
  // any drawn screen.
  const QImage pixels = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_RGB32);
  const auto first = reinterpret_cast<const quint32*>(pixels.constScanLine(0))[0];
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x)
      if (row[x] != first) return false;
  }
  return true;
}

}  // namespace skyquill::engine
