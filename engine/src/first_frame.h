// A start's first frame: the look a hidden view is given before it appears,
// kept from an earlier start or drawn now, so that its window never shows
// unpainted content.
#pragma once

#include "first_look_cache.h"

#include <QImage>
#include <QPointer>
#include <QQuickView>
#include <QRect>
#include <QStringList>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

namespace skyquill::engine {

class FirstFrame {
 public:
  // `drawn` is called when a first frame that was not ready at once is.
  // Timers run in `context`, which lives on the GUI thread.
  FirstFrame(QObject* context, std::function<void()> drawn) : context_(context), drawn_(std::move(drawn)) {}
  FirstFrame(const FirstFrame&) = delete;
  FirstFrame& operator=(const FirstFrame&) = delete;

  // Gives the hidden view the look of its first frame: the one kept from an
  // earlier start with the same look, or else one drawn now (and kept for the
  // next start): by the view itself, unseen, where the platform lets it draw
  // so; offscreen otherwise. The root may name what its first frame depends
  // on beyond the engine's own inputs in a text property "firstLookKey" (an
  // empty one: no frame is shown or kept, and a kept one is removed);
  // `identityFiles` are the files whose change changes the look. False while
  // the first frame is still being drawn: `drawn` follows once it is.
  bool preset(QQuickView* view, const QStringList& identityFiles);

  // Takes a frame the view has put on screen. True when it was the unseen
  // first frame, which is then preset and `drawn` called; false for a frame
  // in sight, after which a preset look is dropped.
  bool takeSwappedFrame();

 private:
  bool presetIfDrawn(const QImage& frame, const QSize& pixelSize);
  void drawUnseen(const FirstLookSlot& slot);
  void putBackFromUnseen(const QImage& frame);

  QObject* context_;
  std::function<void()> drawn_;
  QPointer<QQuickView> view_;
  // The window shows a frame drawn offscreen until its own first frame is on
  // screen.
  bool preset_ = false;
  // A first frame the view draws itself, unseen, inside a window that is
  // never shown; see drawUnseen.
  std::unique_ptr<QWindow> unseenParent_;
  FirstLookSlot unseenSlot_;
  std::optional<QByteArray> unseenLookKey_;
  QRect unseenGeometry_;
};

// What the root says its first frame's look depends on besides the engine's
// own inputs ("firstLookKey"): empty when it says nothing, none when it names
// an empty key, a look that no kept frame may show.
std::optional<QByteArray> lookKeyOf(const QQuickView& view);

// Whether the image is null or holds one colour all over: what a renderer
// whose pipelines all failed leaves behind.
bool isOneColour(const QImage& image);

}  // namespace skyquill::engine
