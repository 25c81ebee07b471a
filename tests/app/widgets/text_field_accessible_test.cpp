// What a screen reader is told of a text field: the pieces of its text by
// character, word, sentence and line at, before and after an offset (the end
// of the text included, where Qt's own interface never answers), the whole
// text as one attribute run, and edits that go through the field's text.
#include "widgets/text_field_accessible.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>
#include <string>

namespace skyquill::testing {
namespace {

// Which of the reader's three text queries a table row puts to the field. ask() maps each value to
// its method, and a failing row prints it as a number: 0 for at, 1 for before, 2 for after.
enum class Query { kAt, kBefore, kAfter };

// One row of the table: a query and the answer it must give. The range is half-open, so "KEPEK" at
// 8 to 13 covers characters 8 through 12. Where there is no piece, the text is empty and both ends
// are -1.
struct Piece {
  Query query;
  QAccessible::TextBoundaryType boundary;
  int offset;
  std::string text;
  int start;
  int end;
};

class TextFieldAccessibleTest : public ::testing::Test {
 protected:
  // Sets the text as a property after creation, so it needs no escaping inside the QML source. If
  // creation fails, the failure is recorded with the component's errors and null is returned, so
  // each test asserts on the field before using it.
  std::unique_ptr<QQuickItem> makeField(const QString& text) {
    QQmlComponent component(&engine_);
    component.setData(QByteArrayLiteral("import QtQuick\nTextInput { Accessible.name: \"Route\" }"), QUrl());
    std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem*>(component.create()));
    EXPECT_NE(field, nullptr) << component.errorString().toStdString();
    if (field) field->setProperty("text", text);
    return field;
  }

  // As a fixture member it outlives the fields, which are locals of the test bodies.
  QQmlEngine engine_;
};

std::string ask(const TextFieldAccessible& reader, const Piece& piece, int* start, int* end) {
  switch (piece.query) {
    case Query::kAt:
      return reader.textAtOffset(piece.offset, piece.boundary, start, end).toStdString();
    case Query::kBefore:
      return reader.textBeforeOffset(piece.offset, piece.boundary, start, end).toStdString();
    case Query::kAfter:
      return reader.textAfterOffset(piece.offset, piece.boundary, start, end).toStdString();
  }
  // Reached only by a value outside the enum, as each case returns.
  return {};
}

TEST_F(TextFieldAccessibleTest, PiecesOfTheTextEndAndAnswerAtItsEnd) {
  std::unique_ptr<QQuickItem> field = makeField(QStringLiteral("KEPEK1A KEPEK"));
  ASSERT_NE(field, nullptr);
  // Declared after the field and so destroyed before it: the reader never outlives the item it was
  // given.
  TextFieldAccessible reader(field.get());
  // The text has 13 characters: a word at 0 to 7, the space as a piece of its own at 7 to 8, and a
  // word at 8 to 13. Before and after go by the piece holding the offset: offset 3 lies in the
  // first word, so nothing comes before it, and offset 10 in the last, so nothing follows. At 13
  // no character is left, and both at and before give the last piece.
  const Piece pieces[] = {
      {Query::kAt, QAccessible::WordBoundary, 13, "KEPEK", 8, 13},  // the end: the last word
      {Query::kAt, QAccessible::WordBoundary, 0, "KEPEK1A", 0, 7},
      {Query::kAt, QAccessible::WordBoundary, 7, " ", 7, 8},
      {Query::kAt, QAccessible::WordBoundary, 10, "KEPEK", 8, 13},
      {Query::kBefore, QAccessible::WordBoundary, 13, "KEPEK", 8, 13},
      {Query::kBefore, QAccessible::WordBoundary, 8, " ", 7, 8},
      {Query::kBefore, QAccessible::WordBoundary, 3, "", -1, -1},
      {Query::kAfter, QAccessible::WordBoundary, 0, " ", 7, 8},
      {Query::kAfter, QAccessible::WordBoundary, 10, "", -1, -1},
      {Query::kAfter, QAccessible::WordBoundary, 13, "", -1, -1},
      {Query::kAt, QAccessible::CharBoundary, 13, "K", 12, 13},
      {Query::kAt, QAccessible::CharBoundary, 0, "K", 0, 1},
      {Query::kBefore, QAccessible::CharBoundary, 13, "K", 12, 13},
      {Query::kAfter, QAccessible::CharBoundary, 12, "", -1, -1},
      {Query::kAt, QAccessible::SentenceBoundary, 13, "KEPEK1A KEPEK", 0, 13},
      {Query::kAt, QAccessible::LineBoundary, 13, "KEPEK1A KEPEK", 0, 13},
      {Query::kAt, QAccessible::LineBoundary, 4, "KEPEK1A KEPEK", 0, 13},
      {Query::kBefore, QAccessible::LineBoundary, 4, "", -1, -1},
      {Query::kAt, QAccessible::ParagraphBoundary, 13, "KEPEK1A KEPEK", 0, 13},
      {Query::kAt, QAccessible::WordBoundary, 14, "", -1, -1},  // past the end
      {Query::kAt, QAccessible::WordBoundary, -1, "", -1, -1},
  };
  for (const Piece& piece : pieces) {
    // No row expects -2, so an output the reader leaves unwritten fails even where -1 is due.
    int start = -2;
    int end = -2;
    const std::string text = ask(reader, piece, &start, &end);
    const std::string where = "query " + std::to_string(static_cast<int>(piece.query)) + " boundary " +
                              std::to_string(piece.boundary) + " at " + std::to_string(piece.offset);
    EXPECT_EQ(text, piece.text) << where;
    EXPECT_EQ(start, piece.start) << where;
    EXPECT_EQ(end, piece.end) << where;
  }
}

// Offset 0 is also the end of an empty text, but here there is no last piece to fall back on.
TEST_F(TextFieldAccessibleTest, AnEmptyFieldHasNoPieces) {
  std::unique_ptr<QQuickItem> field = makeField(QString());
  ASSERT_NE(field, nullptr);
  TextFieldAccessible reader(field.get());
  for (const QAccessible::TextBoundaryType boundary :
       {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary}) {
    int start = -2;
    int end = -2;
    // A null QString equals an empty one, so this checks only that no text comes back.
    EXPECT_EQ(reader.textAtOffset(0, boundary, &start, &end), QString()) << boundary;
    EXPECT_EQ(start, -1) << boundary;
    EXPECT_EQ(end, -1) << boundary;
  }
  // Unlike the piece queries, the attribute run of an empty text is a real range, 0 to 0, not -1.
  int start = -2;
  int end = -2;
  EXPECT_EQ(reader.attributes(0, &start, &end), QString());
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
}

// Qt's interface answers every offset with an empty run, after which a
// screen reader finds no text on the line and speaks the label alone.
TEST_F(TextFieldAccessibleTest, TheWholeTextIsOneRunAndItsValue) {
  std::unique_ptr<QQuickItem> field = makeField(QStringLiteral("EDDF"));
  ASSERT_NE(field, nullptr);
  TextFieldAccessible reader(field.get());
  // The start, the middle and the end of the text: offset 4 equals its length and must still
  // report the run 0 to 4.
  for (const int offset : {0, 2, 4}) {
    int start = -2;
    int end = -2;
    EXPECT_EQ(reader.attributes(offset, &start, &end), QString()) << offset;
    EXPECT_EQ(start, 0) << offset;
    EXPECT_EQ(end, 4) << offset;
  }
  // The name comes from Accessible.name in makeField(), the value from the text property.
  EXPECT_EQ(reader.text(QAccessible::Name), "Route");
  EXPECT_EQ(reader.text(QAccessible::Value), "EDDF");
  EXPECT_EQ(reader.role(), QAccessible::EditableText);
  EXPECT_EQ(reader.characterCount(), 4);
  EXPECT_EQ(reader.text(1, 3), "DD");
}

// The edits build on one another, so their offsets refer to the text the previous step left.
TEST_F(TextFieldAccessibleTest, EditsReplaceTheFieldsTextAndAReadOnlyFieldTakesNone) {
  std::unique_ptr<QQuickItem> field = makeField(QStringLiteral("KEPEK1A"));
  ASSERT_NE(field, nullptr);
  TextFieldAccessible reader(field.get());
  // Offset 7 is the length of the text, so this insertion appends.
  reader.insertText(7, QStringLiteral(" KEPEK"));
  EXPECT_EQ(field->property("text").toString(), "KEPEK1A KEPEK");
  // Old and new word are both 7 characters long, so the space stays at 7 and the next deletion, 7
  // to 13, takes it along with the last word.
  reader.replaceText(0, 7, QStringLiteral("ANEKI1L"));
  EXPECT_EQ(field->property("text").toString(), "ANEKI1L KEPEK");
  reader.deleteText(7, 13);
  EXPECT_EQ(field->property("text").toString(), "ANEKI1L");
  field->setProperty("readOnly", true);
  EXPECT_EQ(reader.editableTextInterface(), nullptr);
  // Called on the reader directly, past the null interface above: the edit itself must also leave
  // a read-only field unchanged.
  reader.insertText(0, QStringLiteral("X"));
  EXPECT_EQ(field->property("text").toString(), "ANEKI1L");
}

}  // namespace
}  // namespace skyquill::testing
