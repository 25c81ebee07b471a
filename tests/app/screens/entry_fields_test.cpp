// The entry rules as the pilot meets them in the real fields: edits over a
// selection and refused edits with the caret away from the end. What the
// rules see as the value before the edit must be what the field showed,
// selection included, and a refused edit must leave text and selection as
// they were, so that the next key acts where the pilot left the caret.
#include "app_window.h"

#include "widgets/text_holder.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <string>
#include <vector>

namespace skyquill::testing {
namespace {

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
const Key kLineStart{Qt::Key_Home};
const Key kLineEnd{Qt::Key_End};
const Key kRight{Qt::Key_Right};
const Key kSelectLeft{Qt::Key_Left, Qt::ShiftModifier};
const Key kSelectRight{Qt::Key_Right, Qt::ShiftModifier};

enum class Screen { ExpectedClearance, Listening };
enum class Edit { Type, Paste, Compose };

struct FieldEditCase {
  const char* name;
  Screen screen;
  const char* field;
  const char* holder;     // the screen state's property that holds the field's text
  std::string typed;      // typed into the empty field first
  std::vector<Key> keys;  // then the caret is moved or a selection made
  Edit edit;
  std::string text;  // typed, pasted, or composed by an input method
  std::string shown;
  int selectionStart, selectionEnd, cursor;  // the field's selection afterwards
  std::string afterBackspace;                // after one Backspace that follows
};

std::ostream& operator<<(std::ostream& out, const FieldEditCase& c) { return out << c.name; }

const FieldEditCase kCases[] = {
    // Frequency: a sixth digit is refused, and the field stays as it was.
    {"FrequencyRefusedDigitKeepsTheCaretAfterTheFirstDigit",
     Screen::ExpectedClearance,
     "frequencyField",
     "frequency",
     "11850",
     {kLineStart, kRight},
     Edit::Type,
     "2",
     "118.50",
     1,
     1,
     1,
     "185.0"},
    {"FrequencyRefusedPasteKeepsTheSelection",
     Screen::ExpectedClearance,
     "frequencyField",
     "frequency",
     "11850",
     {kLineEnd, kSelectLeft, kSelectLeft},
     Edit::Paste,
     "255",
     "118.50",
     4,
     6,
     4,
     "118"},
    {"FrequencyDigitTypedOverTheDotIsRefusedAndTheDotStaysSelected",
     Screen::ExpectedClearance,
     "frequencyField",
     "frequency",
     "11850",
     {kLineStart, kRight, kRight, kRight, kSelectRight},
     Edit::Type,
     "2",
     "118.50",
     3,
     4,
     4,
     "118.50"},
    {"FrequencyPasteOverASelectionIsReshaped",
     Screen::Listening,
     "actualFrequency",
     "frequency",
     "11850",
     {kLineEnd, kSelectLeft, kSelectLeft},
     Edit::Paste,
     "25",
     "118.25",
     6,
     6,
     6,
     "118.2"},
    {"FrequencyTypingOverASelectionIsReshaped",
     Screen::ExpectedClearance,
     "frequencyField",
     "frequency",
     "11850",
     {kLineStart, kSelectRight, kSelectRight},
     Edit::Type,
     "2",
     "285.0",
     5,
     5,
     5,
     "285"},
    {"FrequencyRefusedCompositionKeepsTheCaret",
     Screen::Listening,
     "actualFrequency",
     "frequency",
     "11850",
     {kLineStart, kRight},
     Edit::Compose,
     "2",
     "118.50",
     1,
     1,
     1,
     "185.0"},

    // Squawk: a full code refuses a fifth digit only while nothing is selected.
    {"SquawkPasteOverTheLastTwoDigitsIsCutToFour",
     Screen::Listening,
     "actualSquawk",
     "squawk",
     "1234",
     {kLineEnd, kSelectLeft, kSelectLeft},
     Edit::Paste,
     "567",
     "1256",
     4,
     4,
     4,
     "125"},
    {"SquawkPasteOverTheFirstTwoDigitsIsCutToFour",
     Screen::Listening,
     "actualSquawk",
     "squawk",
     "1234",
     {kLineStart, kSelectRight, kSelectRight},
     Edit::Paste,
     "567",
     "5673",
     3,
     3,
     3,
     "563"},
    {"SquawkTypingOverASelectionInAFullCode",
     Screen::Listening,
     "actualSquawk",
     "squawk",
     "1234",
     {kLineStart, kRight, kSelectRight},
     Edit::Type,
     "5",
     "1534",
     2,
     2,
     2,
     "134"},
    {"SquawkFifthDigitRefusedWithTheCaretInTheMiddle",
     Screen::Listening,
     "actualSquawk",
     "squawk",
     "1234",
     {kLineStart, kRight},
     Edit::Type,
     "5",
     "1234",
     1,
     1,
     1,
     "234"},
    {"SquawkCompositionOverASelectionIsCutToFour",
     Screen::Listening,
     "actualSquawk",
     "squawk",
     "1234",
     {kLineEnd, kSelectLeft, kSelectLeft},
     Edit::Compose,
     "567",
     "1256",
     4,
     4,
     4,
     "125"},

    // Clearance text: characters outside the set are dropped, the rest stays.
    {"ClearanceTextPasteOverASelectionDropsWhatDoesNotFit",
     Screen::ExpectedClearance,
     "clearanceLimitField",
     "clearanceLimit",
     "EDDF",
     {kLineEnd, kSelectLeft, kSelectLeft},
     Edit::Paste,
     "M/X",
     "EDMX",
     4,
     4,
     4,
     "EDM"},
    {"ClearanceTextDroppedCharacterTypedOverASelectionRemovesIt",
     Screen::ExpectedClearance,
     "routeField",
     "route",
     "KEPEK1A",
     {kLineStart, kSelectRight, kSelectRight, kSelectRight},
     Edit::Type,
     "/",
     "EK1A",
     0,
     0,
     0,
     "EK1A"},
    {"ClearanceTextDroppedCharacterKeepsTheCaretInTheMiddle",
     Screen::ExpectedClearance,
     "clearanceLimitField",
     "clearanceLimit",
     "EDDF",
     {kLineStart, kRight, kRight},
     Edit::Type,
     "/",
     "EDDF",
     2,
     2,
     2,
     "EDF"},
};

class FieldEdit : public ::testing::TestWithParam<FieldEditCase> {
 protected:
  static void SetUpTestSuite() { useFreshSettingsFolder(); }

  // What an input method sends: first the composition, then its commit.
  void compose(const QString& text) {
    QObject* target = app_.focusedItem();
    ASSERT_NE(target, nullptr);
    QInputMethodEvent composing(text, {});
    QCoreApplication::sendEvent(target, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(target, &commit);
    app_.settle();
  }

  AppWindow app_;
};

TEST_P(FieldEdit, RulesSeeTheFieldAsShownAndARefusalLeavesItAsItWas) {
  const FieldEditCase& c = GetParam();
  if (c.screen == Screen::Listening) app_.click("nextButton");
  QQuickItem* field = app_.item(c.field);
  ASSERT_NE(field, nullptr);
  app_.typeInto(c.field, QString::fromStdString(c.typed));
  for (const Key& key : c.keys) app_.pressKey(key.key, key.modifiers);

  const QString text = QString::fromStdString(c.text);
  switch (c.edit) {
    case Edit::Type:
      app_.typeText(text);
      break;
    case Edit::Paste:
      QGuiApplication::clipboard()->setText(text);
      app_.pressKey(Qt::Key_V, Qt::ControlModifier);
      break;
    case Edit::Compose:
      compose(text);
      break;
  }

  EXPECT_EQ(field->property("text").toString().toStdString(), c.shown);
  EXPECT_EQ(field->property("selectionStart").toInt(), c.selectionStart);
  EXPECT_EQ(field->property("selectionEnd").toInt(), c.selectionEnd);
  EXPECT_EQ(field->property("cursorPosition").toInt(), c.cursor);
  const auto* holder = qvariant_cast<TextHolder*>(app_.topState()->property(c.holder));
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->text().toStdString(), c.shown);

  app_.pressKey(Qt::Key_Backspace);
  EXPECT_EQ(field->property("text").toString().toStdString(), c.afterBackspace);
  EXPECT_EQ(holder->text().toStdString(), c.afterBackspace);
}

// A selection dragged with the mouse counts as much as one made with keys.
TEST(FieldEditByMouse, PasteOverADraggedSelectionInAFullSquawk) {
  useFreshSettingsFolder();
  AppWindow app;
  app.click("nextButton");
  app.typeInto("actualSquawk", "1234");
  QQuickItem* field = app.item("actualSquawk");
  ASSERT_NE(field, nullptr);
  auto scenePointAt = [&](int offset) {
    QRectF caret;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, caret), Q_ARG(int, offset));
    // The rectangle is given in the text's own frame, inside the padding.
    // A little right of the caret's place, well inside the nearer half.
    const QPointF inText(caret.left() + 2, caret.center().y());
    const QPointF padding(field->property("leftPadding").toReal(), field->property("topPadding").toReal());
    return field->mapToScene(inText + padding).toPoint();
  };
  QTest::mousePress(&app.window(), Qt::LeftButton, Qt::NoModifier, scenePointAt(2));
  QTest::mouseMove(&app.window(), scenePointAt(3));
  QTest::mouseMove(&app.window(), scenePointAt(4));
  QTest::mouseRelease(&app.window(), Qt::LeftButton, Qt::NoModifier, scenePointAt(4));
  app.settle();
  ASSERT_EQ(field->property("selectedText").toString().toStdString(), "34");

  QGuiApplication::clipboard()->setText("567");
  app.pressKey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field->property("text").toString().toStdString(), "1256");
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldEdit, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Undo and redo step through what the field showed, one change at a time,
// also where a rule reshaped the text (the field's own history is lost
// there) and after a change made by the program (a copy button).
struct UndoCase {
  const char* name;
  Screen screen;
  const char* field;
  std::string typed;
  std::vector<std::string> afterEachUndo;
  std::vector<std::string> afterEachRedo;
};

std::ostream& operator<<(std::ostream& out, const UndoCase& c) { return out << c.name; }

const UndoCase kUndoCases[] = {
    {"DepartureFrequency",
     Screen::ExpectedClearance,
     "frequencyField",
     "11850",
     {"118.5", "118", "11"},
     {"118", "118.5"}},
    {"ListeningFrequency", Screen::Listening, "actualFrequency", "1218", {"121", "12", "1", "", ""}, {"1", "12"}},
    {"ClearanceLimitWithADroppedCharacter",
     Screen::ExpectedClearance,
     "clearanceLimitField",
     "ED/DF",
     {"EDD", "ED", "E"},
     {"ED", "EDD", "EDDF", "EDDF"}},
    {"AltitudeWithoutRules", Screen::ExpectedClearance, "altitudeField", "FL350", {"FL35", "FL3"}, {"FL35"}},
    {"RefusedSixthDigitIsNoStep",
     Screen::ExpectedClearance,
     "frequencyField",
     "118502",
     {"118.5", "118"},
     {"118.5", "118.50"}},
};

class FieldUndo : public ::testing::TestWithParam<UndoCase> {
 protected:
  static void SetUpTestSuite() { useFreshSettingsFolder(); }
  AppWindow app_;
};

TEST_P(FieldUndo, UndoAndRedoStepThroughWhatTheFieldShowed) {
  const UndoCase& c = GetParam();
  if (c.screen == Screen::Listening) app_.click("nextButton");
  app_.typeInto(c.field, QString::fromStdString(c.typed));
  for (const std::string& shown : c.afterEachUndo) {
    app_.pressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(app_.text(c.field).toStdString(), shown) << "undo";
  }
  for (const std::string& shown : c.afterEachRedo) {
    app_.pressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(app_.text(c.field).toStdString(), shown) << "redo";
  }
  // The holder, and with it the next screen, has what the field shows.
  const char* holders[][2] = {{"frequencyField", "frequency"},
                              {"actualFrequency", "frequency"},
                              {"clearanceLimitField", "clearanceLimit"},
                              {"altitudeField", "altitude"}};
  for (const auto& [field, holder] : holders)
    if (std::string(field) == c.field)
      EXPECT_EQ(qvariant_cast<TextHolder*>(app_.topState()->property(holder))->text(), app_.text(c.field));
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldUndo, ::testing::ValuesIn(kUndoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldUndoAfterCopy, UndoBringsBackWhatWasTypedBeforeTheCopy) {
  useFreshSettingsFolder();
  AppWindow app;
  app.typeInto("clearanceLimitField", "EDDM");
  app.click("nextButton");
  app.typeInto("actualClearanceLimit", "EDDF");
  app.click("actualClearanceLimitCopy");
  ASSERT_EQ(app.text("actualClearanceLimit"), "EDDM");
  app.pressKey(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(app.text("actualClearanceLimit"), "EDDF");
}

// The right-click menu of a field: the desktop's seven entries, and edits
// that pass the field's rules as typing does.
class FieldMenu : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { useFreshSettingsFolder(); }

  // A point of the field's text, between its characters at the index (the
  // field's rectangle of a position leaves out its padding).
  static QPointF pointAt(QQuickItem* field, int index) {
    QRectF rect;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, rect), Q_ARG(int, index));
    const QPointF padding(field->property("leftPadding").toReal(), field->property("topPadding").toReal());
    return field->mapToScene(rect.center() + padding);
  }
  // Right-clicks in the selection, or at a third of the field without one.
  QObject* openMenu(const char* field) {
    QQuickItem* item = app_.item(field);
    app_.scrollIntoSight(item);
    const int start = item->property("selectionStart").toInt(), end = item->property("selectionEnd").toInt();
    const QPointF at = start < end ? (pointAt(item, start) + pointAt(item, end)) / 2
                                   : item->mapToScene(QPointF(item->width() / 3, item->height() / 2));
    QTest::mouseClick(&app_.window(), Qt::RightButton, Qt::NoModifier, at.toPoint());
    app_.settle();
    QObject* menu = item->findChild<QObject*>(QStringLiteral("textFieldMenu"));
    EXPECT_TRUE(menu && QTest::qWaitFor([menu] { return menu->property("opened").toBool(); })) << field;
    return menu;
  }
  QQuickItem* entry(QObject* menu, const QString& text) {
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
      QQuickItem* item = nullptr;
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
      if (item && item->property("text").toString() == text) return item;
    }
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    return nullptr;
  }
  void choose(const char* field, const QString& text) {
    QObject* menu = openMenu(field);
    ASSERT_NE(menu, nullptr);
    QQuickItem* item = entry(menu, text);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled()) << text.toStdString();
    app_.click(item);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }));
  }

  AppWindow app_;
};

TEST_F(FieldMenu, OffersTheDesktopEntriesAndItsEditsPassTheRules) {
  QObject* menu = openMenu("clearanceLimitField");
  ASSERT_NE(menu, nullptr);
  QStringList entries;
  const int count = menu->property("count").toInt();
  for (int i = 0; i < count; ++i) {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
    if (item && !item->property("text").toString().isEmpty()) entries << item->property("text").toString();
  }
  EXPECT_EQ(entries, (QStringList{"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"}));
  QMetaObject::invokeMethod(menu, "close");
  ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }));

  // A pasted line break shows as the blank it is kept as; the slash is dropped.
  QGuiApplication::clipboard()->setText("ABC\nDEF/1");
  choose("clearanceLimitField", "Paste");
  EXPECT_EQ(app_.text("clearanceLimitField"), "ABC DEF1");
  EXPECT_TRUE(app_.item("clearanceLimitField")->hasActiveFocus()) << "the menu took the focus";
  choose("clearanceLimitField", "Undo");
  EXPECT_EQ(app_.text("clearanceLimitField"), "");
  choose("clearanceLimitField", "Redo");
  EXPECT_EQ(app_.text("clearanceLimitField"), "ABC DEF1");

  // Delete and Cut over a selection in the frequency reshape what is left.
  app_.typeInto("frequencyField", "11850");
  app_.pressKey(Qt::Key_Home);
  app_.pressKey(Qt::Key_Right, Qt::ShiftModifier);
  choose("frequencyField", "Delete");
  EXPECT_EQ(app_.text("frequencyField"), "185.0");
  choose("frequencyField", "Select All");
  choose("frequencyField", "Cut");
  EXPECT_EQ(app_.text("frequencyField"), "");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "185.0");
  choose("frequencyField", "Paste");
  EXPECT_EQ(app_.text("frequencyField"), "185.0");

  app_.click("skipToEndButton");
  EXPECT_EQ(app_.text("summaryClearanceLimitValue"), "ABC DEF1");
  EXPECT_EQ(app_.text("summaryFrequencyValue"), "185.0");
}

// Escape, or a press beside the menu, closes it; the field keeps the focus
// and its selection through both.
TEST_F(FieldMenu, EscapeOrAPressBesideClosesIt) {
  app_.typeInto("routeField", "KEPEK1A");
  app_.pressKey(Qt::Key_Left, Qt::ShiftModifier);
  QQuickItem* field = app_.item("routeField");
  for (const bool byEscape : {true, false}) {
    SCOPED_TRACE(byEscape ? "Escape" : "a press beside it");
    QObject* menu = openMenu("routeField");
    ASSERT_NE(menu, nullptr);
    if (byEscape)
      app_.pressKey(Qt::Key_Escape);
    else
      QTest::mouseClick(&app_.window(), Qt::LeftButton, Qt::NoModifier, field->mapToScene(QPointF(4, 4)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }));
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(field->property("selectedText").toString(), "A");
    EXPECT_EQ(app_.text("routeField"), "KEPEK1A");
  }
}

// A right-click in the selection keeps it for the menu's entries; one beside
// it moves the caret there, as desktop editors do. Shift+F10 and the menu key
// open the menu at the caret, and the arrow keys and Enter choose an entry.
TEST_F(FieldMenu, KeepsTheSelectionAndOpensFromTheKeyboard) {
  app_.typeInto("routeField", "KEPEK1A");
  QQuickItem* field = app_.item("routeField");
  for (int i = 0; i < 3; ++i) app_.pressKey(Qt::Key_Left, Qt::ShiftModifier);
  QObject* menu = openMenu("routeField");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(field->property("selectedText").toString(), "K1A");
  EXPECT_TRUE(entry(menu, "Cut")->isEnabled());
  app_.pressKey(Qt::Key_Escape);

  QTest::mouseClick(&app_.window(), Qt::RightButton, Qt::NoModifier, pointAt(field, 1).toPoint());
  app_.settle();
  EXPECT_TRUE(menu->property("opened").toBool());
  EXPECT_EQ(field->property("selectedText").toString(), "");
  EXPECT_EQ(field->property("cursorPosition").toInt(), 1);
  EXPECT_FALSE(entry(menu, "Cut")->isEnabled());
  app_.pressKey(Qt::Key_Escape);

  struct OpeningKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const OpeningKey& opening :
       {OpeningKey{Qt::Key_F10, Qt::ShiftModifier}, OpeningKey{Qt::Key_Menu, Qt::NoModifier}}) {
    SCOPED_TRACE(QKeySequence(opening.key | opening.modifiers).toString().toStdString());
    app_.typeInto("routeField", "");
    app_.pressKey(Qt::Key_A, Qt::ControlModifier);
    app_.pressKey(opening.key, opening.modifiers);
    ASSERT_TRUE(menu->property("opened").toBool());
    EXPECT_TRUE(field->hasActiveFocus());
    // At the caret, which stands at the end of the selected text: beside
    // its line, above or below it, not over it.
    const QPointF caret = pointAt(field, field->property("cursorPosition").toInt());
    QQuickItem* undo = entry(menu, "Undo");
    const QRectF box = undo->parentItem()->parentItem()->mapRectToScene(
        QRectF(0, 0, undo->parentItem()->parentItem()->width(), undo->parentItem()->parentItem()->height()));
    EXPECT_NEAR(box.left(), caret.x(), 24);
    EXPECT_TRUE((box.top() > caret.y() + 8 && box.top() < caret.y() + 48) ||
                (box.bottom() < caret.y() - 8 && box.bottom() > caret.y() - 48))
        << "menu " << box.top() << " to " << box.bottom() << ", caret at " << caret.y();
    // The first entry that can be chosen, then Down to the next one.
    EXPECT_TRUE(undo->property("chosen").toBool());
    app_.pressKey(Qt::Key_Down);
    if (entry(menu, "Redo")->isEnabled()) {
      EXPECT_TRUE(entry(menu, "Redo")->property("chosen").toBool());
      app_.pressKey(Qt::Key_Down);
    }
    EXPECT_TRUE(entry(menu, "Cut")->property("chosen").toBool());
    app_.pressKey(Qt::Key_Return);
    EXPECT_FALSE(menu->property("opened").toBool());
    EXPECT_EQ(app_.text("routeField"), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "KEPEK1A");
    app_.pressKey(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(app_.text("routeField"), "KEPEK1A");
  }
}

TEST_F(FieldMenu, AMenuOnTheAltitudeIsNoLeavingOfTheField) {
  app_.click("nextButton");
  app_.typeInto("actualAltitude", "350");
  QGuiApplication::clipboard()->setText("0");
  choose("actualAltitude", "Paste");
  EXPECT_EQ(app_.text("actualAltitude"), "3500");
  app_.click("actualRoute");
  EXPECT_EQ(app_.text("actualAltitude"), "3500 ft");
}

TEST_F(FieldMenu, ReadOnlyValuesOfferCopyAndSelectAllOnly) {
  app_.typeInto("routeField", "KEPEK1A");
  app_.click("nextButton");
  choose("expectedRoute", "Select All");
  QObject* menu = openMenu("expectedRoute");
  ASSERT_NE(menu, nullptr);
  for (const char* text : {"Undo", "Redo", "Cut", "Paste", "Delete"})
    EXPECT_FALSE(entry(menu, QString::fromUtf8(text))->isEnabled()) << text;
  QQuickItem* copy = entry(menu, "Copy");
  ASSERT_TRUE(copy->isEnabled());
  app_.click(copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "KEPEK1A");
}

}  // namespace
}  // namespace skyquill::testing
