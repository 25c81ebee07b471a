// The application root and the expected-clearance screen against the real
// settings file: the theme toggle and the remembered pilot ID, within a run and
// across starts in the same settings folder.
#include "app_window.h"

#include "settings/settings_store.h"
#include "widgets/themes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QQmlContext>
#include <QQmlExpression>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace skyquill::testing {
namespace {

const QString kSun = QStringLiteral("\ue518");
const QString kMoon = QStringLiteral("\ue51c");

class AppRoot : public ::testing::Test {
 protected:
  // A new run of the program on the same settings folder.
  AppWindow& start() {
    app_.reset();
    SettingsStore::resetSharedForTesting();
    return app_.emplace();
  }

  // The theme the controls are drawn in, not only the root's flag.
  bool drawnDark() {
    QQmlExpression theme(qmlContext(app_->root()), app_->root(), QStringLiteral("Themes.darkTheme"));
    return theme.evaluate().toBool();
  }
  void expectTheme(bool dark) {
    EXPECT_EQ(app_->darkThemeInForce(), dark);
    EXPECT_EQ(drawnDark(), dark);
    EXPECT_EQ(app_->text("themeButton"), dark ? kMoon : kSun);
  }
  bool waitForStored(const QByteArray& member) {
    return QTest::qWaitFor([&] { return settings_.bytes().contains(member); });
  }

  SettingsFolder settings_;
  std::optional<AppWindow> app_;
};

TEST_F(AppRoot, ToggleSwitchesTheThemeAndStoresIt) {
  start();
  expectTheme(false);
  app_->click("themeButton");
  expectTheme(true);
  EXPECT_TRUE(waitForStored(R"("sq.pref.isDarkMode":true)")) << settings_.bytes().toStdString();

  app_->click("themeButton");
  expectTheme(false);
  EXPECT_TRUE(waitForStored(R"("sq.pref.isDarkMode":false)")) << settings_.bytes().toStdString();
  app_->settle();
  EXPECT_FALSE(settings_.bytes().contains("true")) << settings_.bytes().toStdString();
}

TEST_F(AppRoot, SecondStartIsInTheStoredThemeFromItsFirstBuild) {
  start().click("themeButton");
  ASSERT_TRUE(waitForStored(R"("sq.pref.isDarkMode":true)"));

  start();
  EXPECT_TRUE(app_->darkThemeAtFirstBuild());
  expectTheme(true);
  app_->settle();
  expectTheme(true);
}

// A settings file that the store refuses gives a light first build at once:
// reading the flag before the first frame never waits on the file.
TEST_F(AppRoot, RefusedSettingsFileStartsLightWithoutWaiting) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(settings_.filePath()).constData(), 0600), 0); }},
      {"larger than the store reads",
       [&] { settings_.write(R"({"sq.pref.isDarkMode":true,"x":")" + QByteArray(5 << 20, 'x') + R"("})"); }},
      {"not JSON", [&] { settings_.write(R"({"sq.pref.isDarkMode":true,)"); }},
  };
  for (const Case& run : cases) {
    SCOPED_TRACE(run.what);
    QFile::remove(settings_.filePath());
    run.make();
    start();
    EXPECT_FALSE(app_->darkThemeAtFirstBuild());
    app_->settle();
    expectTheme(false);
  }
  QFile::remove(settings_.filePath());
}

TEST_F(AppRoot, TextUnderTheDarkModeKeyStartsLightAndTheFirstToggleStoresABoolean) {
  settings_.write(R"({"sq.pref.isDarkMode":"dark"})");
  start();
  expectTheme(false);
  app_->click("themeButton");
  expectTheme(true);
  EXPECT_TRUE(waitForStored(R"("sq.pref.isDarkMode":true)")) << settings_.bytes().toStdString();
  EXPECT_FALSE(settings_.bytes().contains(R"("dark")"));
}

TEST_F(AppRoot, RememberedPilotIdTicksTheBoxAndFillsTheField) {
  const struct {
    const char* file;
    bool ticked;
    const char* id;
  } cases[] = {
      {R"({"sq.pref.simbrief_id":"424242"})", true, "424242"},
      {R"({"sq.pref.simbrief_id":""})", true, ""},
      {R"({"sq.pref.isDarkMode":false})", false, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.file);
    settings_.write(row.file);
    start();
    EXPECT_EQ(app_->item("saveSimbriefIdBox")->property("checked").toBool(), row.ticked);
    EXPECT_EQ(app_->text("simbriefIdField"), row.id);
  }
}

TEST_F(AppRoot, ClearingTheBoxErasesTheRememberedId) {
  settings_.write(R"({"sq.pref.simbrief_id":"424242"})");
  start();
  ASSERT_TRUE(app_->item("saveSimbriefIdBox")->property("checked").toBool());
  app_->click("saveSimbriefIdBox");
  EXPECT_FALSE(app_->item("saveSimbriefIdBox")->property("checked").toBool());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !settings_.bytes().contains("simbrief_id"); }))
      << settings_.bytes().toStdString();

  start();
  EXPECT_FALSE(app_->item("saveSimbriefIdBox")->property("checked").toBool());
  EXPECT_EQ(app_->text("simbriefIdField"), "");
}

// The key under which the engine keeps the first frame covers all the first
// screen shows of the stored choices, and is empty (no frame is kept) when
// the first screen shows the pilot's own text.
TEST_F(AppRoot, FirstLookKeyCoversWhatTheFirstScreenShows) {
  const struct {
    const char* file;
    const char* key;
  } cases[] = {
      {"", "light"},
      {R"({"sq.pref.isDarkMode":true})", "dark"},
      {R"({"sq.pref.keepOnTop":true})", "light pinned"},
      {R"({"sq.pref.isDarkMode":true,"sq.pref.keepOnTop":true})", "dark pinned"},
      {R"({"sq.pref.simbrief_id":"424242"})", ""},
      {R"({"sq.pref.isDarkMode":true,"sq.pref.simbrief_id":""})", ""},
  };
  const auto key = [&] { return app_->root()->property("firstLookKey").toString().toStdString(); };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.file);
    settings_.write(row.file);
    start();
    EXPECT_EQ(key(), row.key);
  }
  // A change of what it covers changes it.
  settings_.write("");
  start();
  app_->click("keepOnTopButton");
  EXPECT_EQ(key(), "light pinned");
  app_->click("themeButton");
  EXPECT_EQ(key(), "dark pinned");
}

// The pin in the top bar, beside the theme button: filled while the window
// is kept on top, outlined while not.
class KeepOnTop : public AppRoot {
 protected:
  void expectKept(bool kept) {
    EXPECT_EQ(app_->keptAbove(), kept);
    QQuickItem* button = app_->item("keepOnTopButton");
    EXPECT_EQ(button->property("checked").toBool(), kept);
    EXPECT_EQ(app_->item("keepOnTopGlyph")->property("filled").toBool(), kept);
  }
};

TEST_F(KeepOnTop, ToggleKeepsTheWindowAboveAndTheNextStartKeepsItAboveAgain) {
  start();
  QQuickItem* pin = app_->item("keepOnTopButton");
  QQuickItem* theme = app_->item("themeButton");
  EXPECT_EQ(pin->property("text").toString(), QStringLiteral("\uf10d"));
  EXPECT_EQ(QQmlExpression(qmlContext(pin), pin, QStringLiteral("Accessible.name")).evaluate().toString(),
            "Keep on top");
  auto* tip = pin->findChild<QQuickItem*>(QStringLiteral("keepOnTopButtonTip"));
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->property("text").toString(), "Keep on top");
  // With the keyboard's focus on it the tool tip shows that text.
  pin->forceActiveFocus(Qt::TabFocusReason);
  EXPECT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }, 5000));
  app_->item("spareFocus")->forceActiveFocus();
  app_->settle();
  // Beside the theme button, on its left, in the same bar.
  const QRectF pinBox = pin->mapRectToScene(pin->boundingRect());
  const QRectF themeBox = theme->mapRectToScene(theme->boundingRect());
  EXPECT_NEAR(pinBox.right(), themeBox.left(), 1.0);
  EXPECT_EQ(pinBox.top(), themeBox.top());
  expectKept(false);

  app_->click("keepOnTopButton");
  expectKept(true);
  EXPECT_TRUE(waitForStored(R"("sq.pref.keepOnTop":true)")) << settings_.bytes().toStdString();

  // The listening screen carries the same toggle, in the same state.
  app_->click("nextButton");
  app_->settle();
  expectKept(true);

  // Kept on top from the first showing: the stored choice is in force before
  // any event has run, not once a background load has caught up.
  start();
  EXPECT_TRUE(app_->keptAboveAtFirstBuild());
  EXPECT_EQ(app_->keptAboveAtFirstShowing(), std::optional<bool>(true));
  expectKept(true);
  app_->click("keepOnTopButton");
  expectKept(false);
  EXPECT_TRUE(waitForStored(R"("sq.pref.keepOnTop":false)")) << settings_.bytes().toStdString();

  start();
  expectKept(false);
}

TEST_F(KeepOnTop, TextUnderTheKeyLeavesTheWindowFreeAndTheFirstToggleStoresABoolean) {
  settings_.write(R"({"sq.pref.keepOnTop":"yes","sq.pref.isDarkMode":true})");
  start();
  expectKept(false);
  // The theme, a key of its own, still loads.
  EXPECT_TRUE(app_->darkThemeInForce());
  app_->click("keepOnTopButton");
  expectKept(true);
  EXPECT_TRUE(waitForStored(R"("sq.pref.keepOnTop":true)")) << settings_.bytes().toStdString();
}

// The settings file's identity: every write replaces the file by a new one.
std::optional<ino_t> fileIdentity(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
  return status.st_ino;
}

TEST_F(AppRoot, BurstOfTogglesTakesEachClickAtOnceAndWritesTheLastStateOnce) {
  // A large file makes a write per click expensive, as it is for a pilot
  // with other tools' members in the same file.
  settings_.write(R"({"other":")" + QByteArray(512 * 1024, 'x') + R"("})");
  start();
  const QString path = settings_.filePath();
  std::vector<std::optional<ino_t>> identities{fileIdentity(path)};
  // Twenty-one clicks at twenty a second.
  for (int click = 1; click <= 21; ++click) {
    app_->click("themeButton");
    SCOPED_TRACE(click);
    expectTheme(click % 2 == 1);
    if (identities.back() != fileIdentity(path)) identities.push_back(fileIdentity(path));
    QTest::qWait(50);
  }
  EXPECT_EQ(identities.size(), 1u) << "the file was written while the clicks went on";
  EXPECT_TRUE(waitForStored(R"("sq.pref.isDarkMode":true)")) << settings_.bytes().left(200).toStdString();
  // No late write of an earlier state follows.
  QTest::qWait(1000);
  if (identities.back() != fileIdentity(path)) identities.push_back(fileIdentity(path));
  EXPECT_EQ(identities.size(), 2u) << "one write for the whole burst";
  EXPECT_TRUE(settings_.bytes().contains(R"("sq.pref.isDarkMode":true)"));
  expectTheme(true);
}

TEST_F(AppRoot, ToggleJustBeforeTheProgramEndsIsStored) {
  start().click("themeButton");
  start();
  EXPECT_TRUE(settings_.bytes().contains(R"("sq.pref.isDarkMode":true)")) << settings_.bytes().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return app_->darkThemeInForce(); }));
}

// How far a colour has gone from `from` to `to`, by its largest channel change.
double progress(QColor from, QColor to, QColor now) {
  const int spans[] = {to.red() - from.red(), to.green() - from.green(), to.blue() - from.blue()};
  const int moved[] = {now.red() - from.red(), now.green() - from.green(), now.blue() - from.blue()};
  int channel = 0;
  for (int i = 1; i < 3; ++i)
    if (std::abs(spans[i]) > std::abs(spans[channel])) channel = i;
  return spans[channel] == 0 ? 1.0 : double(moved[channel]) / spans[channel];
}

TEST_F(AppRoot, ThemeChangeMovesTextAndCardColoursTogether) {
  start();
  QQuickWindow& window = app_->window();
  QQuickItem* heading = app_->item("welcomeHeading");
  QQuickItem* card = app_->item("welcomeCard");
  const qreal scale = window.devicePixelRatio();
  auto pixel = [&](const QImage& image, QPointF scenePoint) {
    return image.pixelColor((scenePoint * scale).toPoint());
  };
  // The darkest pixel of the heading is one on a glyph's stem.
  const QImage light = window.grabWindow();
  const QRectF headingRect = heading->mapRectToScene(QRectF(0, 0, heading->width(), heading->height()));
  QPointF stem = headingRect.center();
  for (qreal y = headingRect.top(); y < headingRect.bottom(); y += 1 / scale)
    for (qreal x = headingRect.left(); x < headingRect.right(); x += 1 / scale)
      if (pixel(light, {x, y}).lightness() < pixel(light, stem).lightness()) stem = {x, y};
  const QPointF cardSpot = card->mapToScene(QPointF(card->width() / 2, card->height() - 8));
  // The middle of the tick box's left edge: its outline on the card.
  QQuickItem* box = qvariant_cast<QQuickItem*>(app_->item("saveSimbriefIdBox")->property("indicator"));
  ASSERT_NE(box, nullptr);
  const QPointF outlineSpot = box->mapToScene(QPointF(0.5, box->height() / 2));

  app_->click("themeButton");
  std::vector<QImage> during;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 400) {
    QTest::qWait(5);  // lets the change run on
    during.push_back(window.grabWindow());
  }
  QTest::qWait(300);
  const QImage dark = window.grabWindow();

  const QColor text0 = pixel(light, stem), text1 = pixel(dark, stem);
  const QColor card0 = pixel(light, cardSpot), card1 = pixel(dark, cardSpot);
  const QColor outline0 = pixel(light, outlineSpot), outline1 = pixel(dark, outlineSpot);
  ASSERT_NE(text0, text1);
  ASSERT_NE(card0, card1);
  ASSERT_NE(outline0, outline1);
  // The card fades through several shades, and ends on the dark theme's.
  EXPECT_EQ(card1, Themes::dark().cardColor);
  std::set<QRgb> between;
  for (const QImage& image : during)
    if (const QColor now = pixel(image, cardSpot); now != card0 && now != card1) between.insert(now.rgb());
  EXPECT_GE(between.size(), 3u) << "a change of theme in " << between.size() << " steps between the two";
  // Text, outlines and card never stand apart: readable at every moment.
  for (const QImage& image : during) {
    const double text = progress(text0, text1, pixel(image, stem));
    const double cardColour = progress(card0, card1, pixel(image, cardSpot));
    const double outline = progress(outline0, outline1, pixel(image, outlineSpot));
    EXPECT_NEAR(text, cardColour, 0.15) << "text " << pixel(image, stem).name().toStdString() << " on card "
                                        << pixel(image, cardSpot).name().toStdString();
    EXPECT_NEAR(outline, cardColour, 0.15) << "tick box " << pixel(image, outlineSpot).name().toStdString()
                                           << " on card " << pixel(image, cardSpot).name().toStdString();
  }
}

TEST_F(AppRoot, DarkBackgroundColourIsPaintedOnce) {
  start().click("themeButton");
  QTest::qWait(400);
  QQuickWindow& window = app_->window();
  const QImage image = window.grabWindow();
  // A point of the screen's margin, below the top bar.
  const QColor shown = image.pixelColor(QPoint(3, int(window.height() * window.devicePixelRatio() / 2)));
  const QColor under = window.color();
  const double alpha = 0xDD / 255.0;  // black at 87 % over what lies beneath
  EXPECT_NEAR(shown.red(), under.red() * (1 - alpha), 2) << shown.name().toStdString();
  EXPECT_NEAR(shown.green(), under.green() * (1 - alpha), 2) << shown.name().toStdString();
  EXPECT_NEAR(shown.blue(), under.blue() * (1 - alpha), 2) << shown.name().toStdString();
}

}  // namespace
}  // namespace skyquill::testing
