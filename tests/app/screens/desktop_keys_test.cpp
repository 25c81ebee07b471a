/*
 * Drives a real application window with key presses and checks the screen, menu or window state
 * that results. The fixture tests share one pattern: bring up a second screen, press a key, let
 * the window settle, then compare the screen count, where 1 means only the first screen is left.
 * The tests outside the fixture build a new window for each case, so they call
 * useFreshSettingsFolder themselves before the first window exists.
 */
#include "app_window.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <string>

namespace skyquill::testing {
namespace {

// The keys of the desktop: back, close, and Enter and Space on what has the
// focus.
class DesktopKeys : public ::testing::Test {
 protected:
  // Runs once before the first fixture object, and so before any app_ member is constructed.
  static void SetUpTestSuite() { useFreshSettingsFolder(); }

  void openListeningScreen() {
    app_.click("nextButton");
    app_.settle();
    ASSERT_EQ(app_.screenCount(), 2);
  }

  AppWindow app_;
};

struct BackKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

TEST_F(DesktopKeys, EscapeAndAltLeftGoBackWhereThereIsABackButton) {
  const BackKey keys[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier}, {"Alt+Left", Qt::Key_Left, Qt::AltModifier}};
  for (const BackKey& back : keys) {
    SCOPED_TRACE(back.name);
    // Each pass needs the first screen on top: the count goes from 1 to 2 here and the key brings
    // it back to 1 for the next pass.
    openListeningScreen();
    // From inside a field too: the field takes neither key.
    app_.typeInto("actualRoute", "KEPEK1A");
    app_.pressKey(back.key, back.modifiers);
    app_.settle();
    EXPECT_EQ(app_.screenCount(), 1);
    EXPECT_EQ(app_.topScreen()->objectName(), "expectationInputPage");
  }
  // The summary has a home button, no back button: the keys leave it be.
  app_.click("skipToEndButton");
  app_.settle();
  for (const BackKey& back : keys) {
    app_.pressKey(back.key, back.modifiers);
    app_.settle();
    EXPECT_EQ(app_.screenCount(), 2) << back.name;
  }
}

TEST_F(DesktopKeys, EscapeClosesAnOpenMenuBeforeItGoesBack) {
  openListeningScreen();
  app_.typeInto("actualRoute", "KEPEK1A");
  app_.pressKey(Qt::Key_F10, Qt::ShiftModifier);
  QObject* menu = app_.item("actualRoute")->findChild<QObject*>(QStringLiteral("textFieldMenu"));
  // The null test comes first, so a menu that was not found fails the assertion instead of being
  // dereferenced.
  ASSERT_TRUE(menu && menu->property("opened").toBool());
  app_.pressKey(Qt::Key_Escape);
  app_.settle();
  EXPECT_FALSE(menu->property("opened").toBool());
  EXPECT_EQ(app_.screenCount(), 2) << "the Escape that closed the menu went back";
  app_.pressKey(Qt::Key_Escape);
  app_.settle();
  EXPECT_EQ(app_.screenCount(), 1);
}

struct FocusedPress {
  const char* name;
  bool onListeningScreen;
  const char* control;
  Qt::Key key;
  // Asked twice per row: it must be false before the key press and true after it.
  std::function<bool(AppWindow&)> done;
};

TEST(DesktopKeysOnAFreshStart, EnterPressesTheFocusedButtonAndSpaceTicksTheFocusedBox) {
  useFreshSettingsFolder();
  // The returned check settles the window before it reads the top screen, so a page change started
  // by the key is finished by then.
  const auto topIs = [](const char* name) {
    return [name](AppWindow& app) {
      app.settle();
      return app.topScreen()->objectName() == QLatin1String(name);
    };
  };
  const FocusedPress presses[] = {
      {"Enter on Next", false, "nextButton", Qt::Key_Return, topIs("comparisonPage")},
      {"keypad Enter on Skip to end", false, "skipToEndButton", Qt::Key_Enter, topIs("finalClearanceDisplay")},
      {"Enter on Proceed", true, "proceedButton", Qt::Key_Return, topIs("finalClearanceDisplay")},
      {"Enter on the back button", true, "backButton", Qt::Key_Return, topIs("expectationInputPage")},
      {"Enter on the theme button", false, "themeButton", Qt::Key_Return,
       [](AppWindow& app) { return app.darkThemeInForce(); }},
      {"Space on the box", false, "saveSimbriefIdBox", Qt::Key_Space,
       [](AppWindow& app) { return app.topState()->property("saveSimbriefId").toBool(); }},
  };
  for (const FocusedPress& press : presses) {
    SCOPED_TRACE(press.name);
    AppWindow app;
    if (press.onListeningScreen) {
      app.click("nextButton");
      app.settle();
    }
    QQuickItem* control = app.item(press.control);
    // Focus is given directly because a click would already press the control.
    control->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasActiveFocus());
    // Without this, a row whose result already held would pass though the key did nothing.
    ASSERT_FALSE(press.done(app));
    app.pressKey(press.key);
    EXPECT_TRUE(press.done(app));
  }
}

TEST(DesktopKeysOnAFreshStart, CtrlWAndCtrlQCloseTheWindow) {
  useFreshSettingsFolder();
  for (const Qt::Key key : {Qt::Key_W, Qt::Key_Q}) {
    AppWindow app;
    app.typeInto("routeField", "KEPEK1A");
    ASSERT_TRUE(app.window().isVisible());
    app.pressKey(key, Qt::ControlModifier);
    // Polls, since the window may close only after the key press has returned.
    EXPECT_TRUE(QTest::qWaitFor([&app] { return !app.window().isVisible(); }))
        << QKeySequence(key).toString().toStdString();
  }
}

}  // namespace
}  // namespace skyquill::testing
