// The application root and the home screen against the real settings file:
// the theme toggle and the remembered pilot ID, within a run and across
// starts in the same settings folder.
#include "app_window.h"

#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

#include <optional>

namespace skyquill::testing {
namespace {

const QString kSun = QStringLiteral("\ue518");
const QString kMoon = QStringLiteral("\ue51c");

class AppRoot : public ::testing::Test {
 protected:
  // A new run of the program on the same settings folder.
  AppWindow& start() {
    app.reset();
    SettingsStore::resetSharedForTesting();
    return app.emplace();
  }

  // The theme the controls are drawn in, not only the root's flag.
  bool drawnDark() {
    QQmlExpression theme(qmlContext(app->root()), app->root(), QStringLiteral("Material.theme === Material.Dark"));
    return theme.evaluate().toBool();
  }
  void expectTheme(bool dark) {
    EXPECT_EQ(app->darkThemeInForce(), dark);
    EXPECT_EQ(drawnDark(), dark);
    EXPECT_EQ(app->text("themeButton"), dark ? kMoon : kSun);
  }
  bool waitForStored(const QByteArray& member) {
    return QTest::qWaitFor([&] { return settings.bytes().contains(member); });
  }

  SettingsFolder settings;
  std::optional<AppWindow> app;
};

TEST_F(AppRoot, ToggleSwitchesTheThemeAndStoresIt) {
  start();
  expectTheme(false);
  app->click("themeButton");
  expectTheme(true);
  EXPECT_TRUE(waitForStored(R"("sq.pref.isDarkMode":true)")) << settings.bytes().toStdString();

  app->click("themeButton");
  expectTheme(false);
  EXPECT_TRUE(waitForStored(R"("sq.pref.isDarkMode":false)")) << settings.bytes().toStdString();
  app->settle();
  EXPECT_FALSE(settings.bytes().contains("true")) << settings.bytes().toStdString();
}

TEST_F(AppRoot, SecondStartComesUpLightAndTurnsDarkOnceTheStoreHasLoaded) {
  start().click("themeButton");
  ASSERT_TRUE(waitForStored(R"("sq.pref.isDarkMode":true)"));

  start();
  EXPECT_FALSE(app->darkThemeAtFirstBuild());
  EXPECT_TRUE(QTest::qWaitFor([&] { return app->darkThemeInForce(); }));
  expectTheme(true);
}

TEST_F(AppRoot, TextUnderTheDarkModeKeyStartsLightAndTheFirstToggleStoresABoolean) {
  settings.write(R"({"sq.pref.isDarkMode":"dark"})");
  start();
  expectTheme(false);
  app->click("themeButton");
  expectTheme(true);
  EXPECT_TRUE(waitForStored(R"("sq.pref.isDarkMode":true)")) << settings.bytes().toStdString();
  EXPECT_FALSE(settings.bytes().contains(R"("dark")"));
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
    settings.write(row.file);
    start();
    EXPECT_EQ(app->item("saveSimbriefIdBox")->property("checked").toBool(), row.ticked);
    EXPECT_EQ(app->text("simbriefIdField"), row.id);
  }
}

TEST_F(AppRoot, ClearingTheBoxErasesTheRememberedId) {
  settings.write(R"({"sq.pref.simbrief_id":"424242"})");
  start();
  ASSERT_TRUE(app->item("saveSimbriefIdBox")->property("checked").toBool());
  app->click("saveSimbriefIdBox");
  EXPECT_FALSE(app->item("saveSimbriefIdBox")->property("checked").toBool());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !settings.bytes().contains("simbrief_id"); }))
      << settings.bytes().toStdString();

  start();
  EXPECT_FALSE(app->item("saveSimbriefIdBox")->property("checked").toBool());
  EXPECT_EQ(app->text("simbriefIdField"), "");
}

}  // namespace
}  // namespace skyquill::testing
