#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// Makes a theme change one smooth change: it shows a picture of the window
// as it was before the change, over the window in the new theme, and the
// root fades the picture out. Every colour thus moves in step, those of the
// Material style's own controls included. Holds nothing between changes.
class ThemeCrossfade : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit ThemeCrossfade(QQuickItem* parent = nullptr);

  // Takes the picture of what the window shows now. False while the window
  // shows nothing yet: there is nothing to fade from.
  Q_INVOKABLE bool capture();
  // Drops the picture once it has faded out.
  Q_INVOKABLE void release();

 protected:
  QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

 private:
  QImage picture_;
  bool pictureChanged_ = false;
};

}  // namespace skyquill
