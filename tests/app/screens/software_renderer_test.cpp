// Qt Quick's software renderer (virtual machines, remote desktops, Wine)
// cannot run the shader effects of Material's elevation shadows. The screens
// must not depend on them: cards and raised buttons are drawn there too.
#include "app_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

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

// Under this renderer a card's shadow rings are drawn opaque, each the
// shadow's black already laid over the screen's background: below the card
// they must read as that blend, in either theme, not as some other colour.
TEST(SoftwareRenderer, CardShadowIsTheShadowBlendedOverTheBackground) {
  useFreshSettingsFolder();
  AppWindow app;
  for (const char* theme : {"light", "dark"}) {
    SCOPED_TRACE(theme);
    const QImage image = app.window().grabWindow();
    QQuickItem* card = app.item("welcomeCard");
    const QPoint below = card->mapToScene(QPointF(card->width() / 2, card->height())).toPoint();
    const QColor ground = image.pixelColor(below + QPoint(0, 6));
    // Rows under the card's last one, and the opacity of the ring there.
    const struct {
      int row;
      double opacity;
    } rings[] = {{0, 0.15}, {2, 0.08}, {3, 0.045}, {4, 0.02}};
    for (const auto& ring : rings) {
      const QColor shown = image.pixelColor(below + QPoint(0, ring.row));
      const auto blended = [&](int channel) { return qRound(channel * (1 - ring.opacity)); };
      EXPECT_NEAR(shown.red(), blended(ground.red()), 2) << "row " << ring.row << ": " << shown.name().toStdString();
      EXPECT_NEAR(shown.green(), blended(ground.green()), 2) << "row " << ring.row;
      EXPECT_NEAR(shown.blue(), blended(ground.blue()), 2) << "row " << ring.row;
    }
    app.click("themeButton");
    app.settle();
  }
}

TEST(SoftwareRenderer, PressShowsUnderTheIconButtonNotInTheCorner) {
  useFreshSettingsFolder();
  AppWindow app;
  const QColor topBar = app.window().grabWindow().pixelColor(10, 10);
  QQuickItem* button = app.item("themeButton");
  const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
  QTest::mousePress(&app.window(), Qt::LeftButton, Qt::NoModifier, centre);
  QTest::qWait(50);
  const QImage pressed = app.window().grabWindow();
  // Moving away before the release leaves the theme as it is.
  QTest::mouseMove(&app.window(), QPoint(centre.x() - 200, centre.y() + 200));
  QTest::mouseRelease(&app.window(), Qt::LeftButton, Qt::NoModifier, QPoint(centre.x() - 200, centre.y() + 200));
  EXPECT_EQ(pressed.pixelColor(10, 10).name(), topBar.name());
  // The press shows as a disc around the icon, beside the glyph itself.
  EXPECT_NE(pressed.pixelColor(centre + QPoint(17, 0)).name(), topBar.name());
}

// The pointer on a control shows under this renderer too, and leaves no
// trace once it has gone: a raised, a flat and an icon button.
TEST(SoftwareRenderer, PointerOnAButtonShowsAndGoes) {
  useFreshSettingsFolder();
  AppWindow app;
  const struct {
    const char* button;
    qreal dx;  // where its colour is read, from its left edge
  } cases[] = {{"loadSimbriefButton", 4}, {"skipToEndButton", 4}, {"themeButton", 6}};
  const QPoint away(2, int(app.window().height()) - 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    QQuickItem* button = app.item(c.button);
    QTest::mouseMove(&app.window(), away);
    app.settle();
    const QColor before = colourInside(app.window().grabWindow(), button, c.dx);
    QTest::mouseMove(&app.window(), button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return colourInside(app.window().grabWindow(), button, c.dx) != before; }, 2000));
    QTest::mouseMove(&app.window(), away);
    EXPECT_TRUE(QTest::qWaitFor([&] { return colourInside(app.window().grabWindow(), button, c.dx) == before; }, 2000));
  }
}

}  // namespace
}  // namespace skyquill::testing
