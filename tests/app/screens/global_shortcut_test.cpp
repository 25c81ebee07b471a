// The system-wide shortcut as the application sees it: the one the settings
// file names (or the default, or none), where the focus goes when the
// shortcut brings the window forward, and the one message when another
// program holds it.
#include "app_window.h"

#include "main/global_shortcut.h"
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QQmlProperty>
#include <QTest>

#include <optional>

namespace skyquill::testing {
namespace {

// Missing and empty settings differ: no value gives the default Ctrl+Shift+C, while an empty or
// blank one means no shortcut and is not an error. Readable text comes back trimmed and in
// standard spelling, so " ctrl+shift+F9 " gives Ctrl+Shift+F9. Two key combinations in a row or an
// unknown key give no shortcut and set the flag.
TEST(ChosenGlobalShortcut, TextOfTheSettingsGivesTheShortcutOrNone) {
  const struct {
    std::optional<QString> stored;
    const char* shortcut;
    bool unreadable;
  } cases[] = {
      {std::nullopt, "Ctrl+Shift+C", false},
      {QStringLiteral("Ctrl+Alt+K"), "Ctrl+Alt+K", false},
      {QStringLiteral(" ctrl+shift+F9 "), "Ctrl+Shift+F9", false},
      {QStringLiteral("Meta+1"), "Meta+1", false},
      {QString(), "", false},
      {QStringLiteral("   "), "", false},
      {QStringLiteral("Ctrl+Shift+C, Ctrl+X"), "", true},
      {QStringLiteral("Ctrl+Banana"), "", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.stored.value_or(QStringLiteral("(absent)")).toStdString());
    // Starts as the opposite of the expected value, so the function must write the flag in both
    // cases to pass.
    bool unreadable = !row.unreadable;
    EXPECT_EQ(chosenGlobalShortcut(row.stored, &unreadable).toStdString(), row.shortcut);
    EXPECT_EQ(unreadable, row.unreadable);
  }
}

// The window is optional because a test has to write the settings file before the window is built.
class GlobalShortcut : public ::testing::Test {
 protected:
  // The order matters: the old window goes first, then the shared store, and only then is a new
  // window built, so that it starts from the file as it is now.
  AppWindow& start() {
    app_.reset();
    SettingsStore::resetSharedForTesting();
    return app_.emplace();
  }
  QString asked() const { return QQmlProperty::read(app_->root(), QStringLiteral("globalShortcut")).toString(); }
  // ASSERT_TRUE leaves only this helper when the root has no such function; the calling test goes
  // on with the failure recorded.
  void call(const char* function) const { ASSERT_TRUE(QMetaObject::invokeMethod(app_->root(), function)); }

  // Declared before app_, so it is set up earlier and outlives the window on destruction.
  SettingsFolder settings_;
  std::optional<AppWindow> app_;
};

// What the root asks the engine for, from its first build on.
TEST_F(GlobalShortcut, RootAsksForTheShortcutTheSettingsName) {
  // A value that is not text, such as true, counts as absent and gives the default. The unfinished
  // "Ctrl+" is text that cannot be read, so no shortcut is asked for.
  const struct {
    QByteArray file;
    const char* shortcut;
  } cases[] = {
      {"", "Ctrl+Shift+C"},
      {R"({"sq.pref.globalShortcut":"Ctrl+Alt+F2"})", "Ctrl+Alt+F2"},
      {R"({"sq.pref.globalShortcut":""})", ""},
      {R"({"sq.pref.globalShortcut":true})", "Ctrl+Shift+C"},
      {R"({"sq.pref.globalShortcut":"Ctrl+"})", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.file.toStdString());
    settings_.write(row.file);
    start();
    EXPECT_EQ(asked().toStdString(), row.shortcut);
  }
}

TEST_F(GlobalShortcut, BroughtForwardFocusesTheFirstEmptyFieldOfTheScreenShown) {
  start();
  app_->settle();
  // Nothing is filled in yet, so the first field in order gets the focus.
  call("broughtForward");
  EXPECT_TRUE(app_->item(QStringLiteral("simbriefIdField"))->hasActiveFocus());

  app_->typeInto(QStringLiteral("simbriefIdField"), QStringLiteral("123"));
  app_->typeInto(QStringLiteral("clearanceLimitField"), QStringLiteral("EDDN"));
  // Focus on a later field first: the shortcut takes it to the first empty one.
  app_->typeInto(QStringLiteral("frequencyField"), QString());
  call("broughtForward");
  EXPECT_TRUE(app_->item(QStringLiteral("routeField"))->hasActiveFocus());

  // The rule follows the screen shown: here the first empty field is one of the listening
  // screen's.
  app_->click(QStringLiteral("nextButton"));
  app_->settle();
  call("broughtForward");
  EXPECT_TRUE(app_->item(QStringLiteral("actualClearanceLimit"))->hasActiveFocus());
  EXPECT_TRUE(app_->shownMessage().isEmpty());
}

TEST_F(GlobalShortcut, EveryFieldFilledLeavesTheFocusWhereItIs) {
  start();
  app_->settle();
  for (const char* field : {"simbriefIdField", "clearanceLimitField", "routeField", "altitudeField", "frequencyField"})
    app_->typeInto(QString::fromLatin1(field), QStringLiteral("1"));
  app_->typeInto(QStringLiteral("routeField"), QString());
  // The route lies in the middle of the order, so a jump to either the first or the last field
  // would show.
  call("broughtForward");
  EXPECT_TRUE(app_->item(QStringLiteral("routeField"))->hasActiveFocus());
}

TEST_F(GlobalShortcut, TakenShortcutIsSaidOnceAndTheProgramGoesOn) {
  // Differs from the default, so the message must quote the setting to pass.
  settings_.write(R"({"sq.pref.globalShortcut":"Ctrl+Alt+K"})");
  start();
  call("globalShortcutTaken");
  ASSERT_TRUE(app_->waitForMessage());
  EXPECT_TRUE(app_->shownMessage().contains(QStringLiteral("Ctrl+Alt+K"))) << app_->shownMessage().toStdString();
  EXPECT_TRUE(app_->shownMessage().contains(QStringLiteral("settings file")));
  // Hides the first message; otherwise it would still be showing and a second one could not be
  // told from it.
  app_->messageBar()->setProperty("visible", false);
  call("globalShortcutTaken");
  // A message that must not come can only be checked after giving it time to appear.
  QTest::qWait(100);
  EXPECT_TRUE(app_->shownMessage().isEmpty()) << app_->shownMessage().toStdString();
  // Still usable.
  app_->typeInto(QStringLiteral("clearanceLimitField"), QStringLiteral("EDDN"));
  EXPECT_EQ(app_->text(QStringLiteral("clearanceLimitField")), QStringLiteral("EDDN"));
}

}  // namespace
}  // namespace skyquill::testing
