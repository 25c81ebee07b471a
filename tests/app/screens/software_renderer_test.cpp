// Qt Quick's software renderer (virtual machines, remote desktops, Wine)
// cannot run the shader effects of Material's elevation shadows. The screens
// must not depend on them: cards and raised buttons are drawn there too.
#include "app_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace skyquill::testing {
namespace {

// The colour at an item's centre, a few pixels in from its left edge, as
// the window shows it.
QColor colourInside(const QImage& image, QQuickItem* item, qreal dx) {
  const QPointF point = item->mapToScene(QPointF(dx, item->height() / 2));
  return image.pixelColor(point.toPoint());
}

TEST(SoftwareRenderer, DrawsTheCardsAndTheRaisedButtons) {
  useFreshSettingsFolder();
  AppWindow app;
  ASSERT_EQ(app.window().rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
  const QImage image = app.window().grabWindow();
  ASSERT_FALSE(image.isNull());

  // The welcome card's empty area, beside its heading, is the card's white.
  EXPECT_EQ(colourInside(image, app.item("welcomeCard"), 8).name(), "#ffffff");
  // The raised buttons show their accent-coloured body, not the card under them.
  for (const char* button : {"loadSimbriefButton", "nextButton"}) {
    const QColor colour = colourInside(image, app.item(button), 4);
    EXPECT_NE(colour.name(), "#ffffff") << button;
    EXPECT_GT(colour.red(), colour.green() + 60) << button << " shows " << colour.name().toStdString();
  }
}

}  // namespace
}  // namespace skyquill::testing
