/*
 * Holds a grabbed image of the window and draws it as one textured scene graph node. capture() and
 * release() only change the image and request a repaint; updatePaintNode() then creates, refills
 * or deletes the node to match.
 */
#include "main/theme_crossfade.h"

#include <QQuickWindow>
#include <QSGImageNode>

namespace skyquill {

ThemeCrossfade::ThemeCrossfade(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

bool ThemeCrossfade::capture() {
  QQuickWindow* shownIn = window();
  if (shownIn == nullptr || !shownIn->isExposed()) return false;
  picture_ = shownIn->grabWindow();
  if (picture_.isNull()) return false;
  pictureChanged_ = true;
  update();
  return true;
}

void ThemeCrossfade::release() {
  if (picture_.isNull()) return;
  picture_ = QImage();
  update();
}

QSGNode* ThemeCrossfade::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
  auto* node = static_cast<QSGImageNode*>(oldNode);
  if (picture_.isNull()) {
    delete node;
    return nullptr;
  }
  if (node == nullptr) {
    node = window()->createImageNode();
    // The node deletes its texture when it is replaced or the node itself goes.
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
  }
  if (pictureChanged_) {
    node->setTexture(window()->createTextureFromImage(picture_));
    // In image pixels, unlike the target below: at scale 2, an 800-wide window has a 1600-wide
    // source.
    node->setSourceRect(QRectF(QPointF(0, 0), picture_.size()));
    pictureChanged_ = false;
  }
  // The picture is of the whole window, and this item covers it.
  node->setRect(QRectF(mapFromScene(QPointF(0, 0)), picture_.deviceIndependentSize()));
  return node;
}

}  // namespace skyquill
