/*
 * Checks the entry rules for text fields against tables of edits. Three parameterised suites share
 * one kind of row: the value before the edit, the value the edit proposes and the value the rule
 * must return, with each suite passing its rows to its own formatter. A fourth suite gives plain
 * text to completeAltitude, which returns either a completion or nothing. Rows share no state, so
 * they can run in any order, and a new case needs only a new row.
 */
#include "entry_rules/entry_rules.h"

#include <gtest/gtest.h>

#include <ostream>

namespace skyquill {

// GoogleTest finds this by argument-dependent lookup, which does not look into the unnamed
// namespace below, so it has to stand outside it. A caret after "118.5" prints as "118.5" sel
// 5..5, which shows a wrong offset even where the text matches.
void PrintTo(const EditValue& value, std::ostream* out) {
  *out << '"' << value.text.toStdString() << "\" sel " << value.selectionBase << ".." << value.selectionExtent
       << " composing " << value.composing.start << ".." << value.composing.end;
}

namespace {

// Equal base and extent make a bare caret. The empty braces are how the tables write "no composing
// range". Offsets count UTF-16 units, as QString does.
EditValue caretAt(const QString& text, int offset) { return EditValue{text, offset, offset, {}}; }
EditValue caretAtEnd(const QString& text) { return EditValue::withCaretAtEnd(text); }

// The rows fill these fields by position, so their order matters. The previous value is part of
// the input because a rule may refuse an edit and hand that value back, caret included.
struct EditCase {
  const char* name;
  EditValue previous;
  EditValue proposed;
  EditValue expected;
};

// Labels a failing row with its name instead of a dump of its bytes.
std::ostream& operator<<(std::ostream& out, const EditCase& c) { return out << c.name; }

// Empty, but each rule needs a fixture class of its own: a table instantiated on a fixture runs
// through every TEST_P of that fixture.
class FrequencyRule : public ::testing::TestWithParam<EditCase> {};

TEST_P(FrequencyRule, ShapesTheEdit) {
  const EditCase& c = GetParam();
  EXPECT_EQ(formatFrequencyEdit(c.previous, c.proposed), c.expected);
}

// The rows expect all but digits to go first, and a dot to be set after the third digit once there
// is a fourth: "1.1850" becomes 11850, then "118.50". The typed dot's place therefore never
// counts, and deleting the dot from "118.5" brings it back. A reshaped value has its caret at the
// end. Six digits or more return the previous value whole, so "1218.50" proposed over "118.50"
// with the caret at 1 leaves the caret at 1.
INSTANTIATE_TEST_SUITE_P(
    Table, FrequencyRule,
    ::testing::Values(EditCase{"empty", caretAtEnd("1"), caretAt("", 0), caretAt("", 0)},
                      EditCase{"one digit", caretAtEnd(""), caretAtEnd("1"), caretAtEnd("1")},
                      EditCase{"three digits", caretAtEnd("11"), caretAtEnd("118"), caretAtEnd("118")},
                      EditCase{"typed dot is dropped", caretAtEnd("118"), caretAtEnd("118."), caretAtEnd("118")},
                      EditCase{"fourth digit places the dot", caretAtEnd("118"), caretAtEnd("1185"),
                               caretAtEnd("118.5")},
                      EditCase{"dot already in place", caretAtEnd("118"), caretAtEnd("118.5"), caretAtEnd("118.5")},
                      EditCase{"five digits", caretAtEnd("118.5"), caretAtEnd("11850"), caretAtEnd("118.50")},
                      EditCase{"misplaced dot", caretAtEnd(""), caretAtEnd("1.1850"), caretAtEnd("118.50")},
                      EditCase{"letters dropped", caretAtEnd("12"), caretAtEnd("12a3"), caretAtEnd("123")},
                      EditCase{"only letters", caretAtEnd(""), caretAtEnd("abc"), caretAt("", 0)},
                      EditCase{"pasted with spaces", caretAtEnd(""), caretAtEnd(" 121.8 "), caretAtEnd("121.8")},
                      EditCase{"deleting the digit after the dot removes the dot", caretAtEnd("118.5"),
                               caretAtEnd("118."), caretAtEnd("118")},
                      EditCase{"deleting the dot moves the caret to the end", caretAtEnd("118.5"), caretAt("1185", 3),
                               caretAtEnd("118.5")},
                      EditCase{"insert in the middle reshapes, caret at end", caretAtEnd("118.5"), caretAt("1218.5", 2),
                               caretAtEnd("121.85")},
                      // A sixth digit is refused by any means: typed, inserted or pasted.
                      EditCase{"sixth digit typed", caretAtEnd("118.50"), caretAtEnd("118.505"), caretAtEnd("118.50")},
                      EditCase{"sixth digit inserted keeps the previous caret", caretAt("118.50", 1),
                               caretAt("1218.50", 2), caretAt("118.50", 1)},
                      EditCase{"long number pasted", caretAt("", 0), caretAtEnd("1234567"), caretAt("", 0)}));

class SquawkRule : public ::testing::TestWithParam<EditCase> {};

TEST_P(SquawkRule, ShapesTheEdit) {
  const EditCase& c = GetParam();
  EXPECT_EQ(formatSquawkEdit(c.previous, c.proposed), c.expected);
}

// Here the filter to digits 0 to 7 comes before the limit of four, and a long paste is cut, not
// refused: "12567" over a selection gives "1256". An offset becomes the number of kept characters
// before it, capped at four. In "1x9y2" only the 1 stands before offset 3, so the caret lands at
// 1. The composing range 4..6 of "123456" shrinks to nothing at 4 and is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, SquawkRule,
    ::testing::Values(
        EditCase{"typed 7", caretAtEnd(""), caretAtEnd("7"), caretAtEnd("7")},
        EditCase{"typed 8 is dropped", caretAtEnd("12"), caretAtEnd("128"), caretAtEnd("12")},
        EditCase{"pasted 7700", caretAtEnd(""), caretAtEnd("7700"), caretAtEnd("7700")},
        EditCase{"pasted with separators", caretAtEnd(""), caretAtEnd("7-7 0 0"), caretAtEnd("7700")},
        EditCase{"long paste is cut", caretAtEnd(""), caretAtEnd("123456"), caretAtEnd("1234")},
        EditCase{"paste at the end is cut", caretAtEnd("12"), caretAtEnd("123456"), caretAtEnd("1234")},
        EditCase{"fifth digit refused in a full field", caretAtEnd("1234"), caretAtEnd("12345"), caretAtEnd("1234")},
        EditCase{"8 in a full field is filtered first", caretAtEnd("1234"), caretAtEnd("12348"), caretAtEnd("1234")},
        EditCase{"paste over a selection in a full field", EditValue{"1234", 2, 4, {}}, caretAt("12567", 5),
                 caretAt("1256", 4)},
        EditCase{"only invalid digits", caretAtEnd(""), caretAtEnd("89"), caretAt("", 0)},
        EditCase{"caret inside a removed stretch moves to its start", caretAtEnd("1"), caretAt("1x9y2", 3),
                 caretAt("12", 1)},
        EditCase{"composing range follows the filter", caretAtEnd("1"), EditValue{"1a2", 3, 3, {1, 3}},
                 EditValue{"12", 2, 2, {1, 2}}},
        EditCase{"composing range beyond four characters is dropped", EditValue{"12", 0, 2, {}},
                 EditValue{"123456", 6, 6, {4, 6}}, EditValue{"1234", 4, 4, {}}}));

class AlphanumericRule : public ::testing::TestWithParam<EditCase> {};

TEST_P(AlphanumericRule, KeepsClearanceText) {
  const EditCase& c = GetParam();
  EXPECT_EQ(formatAlphanumericEdit(c.previous, c.proposed), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AlphanumericRule,
    ::testing::Values(
        EditCase{"airport", caretAtEnd(""), caretAtEnd("EDDF"), caretAtEnd("EDDF")},
        EditCase{"SID", caretAtEnd(""), caretAtEnd("KEPEK1A"), caretAtEnd("KEPEK1A")},
        EditCase{"hyphen", caretAtEnd(""), caretAtEnd("RNAV-1"), caretAtEnd("RNAV-1")},
        EditCase{"slash and dot dropped", caretAtEnd(""), caretAtEnd("KEP/EK.1"), caretAtEnd("KEPEK1")},
        EditCase{"route with blank", caretAtEnd(""), caretAtEnd("N0450F350 DCT"), caretAtEnd("N0450F350 DCT")},
        EditCase{"umlaut dropped", caretAtEnd(""), caretAtEnd(QString::fromUtf8("Zürich")), caretAtEnd("Zrich")},
        EditCase{"ECMAScript white space kept", caretAtEnd(""),
                 caretAtEnd(QString::fromUtf8("A B\u00a0C\u2003D\ufeffE")),
                 caretAtEnd(QString::fromUtf8("A B\u00a0C\u2003D\ufeffE"))},
        // A one-line field draws no tab and no line break: each becomes the blank the pilot sees.
        EditCase{"pasted line feed becomes a blank", caretAtEnd(""), caretAtEnd("ABC\nDEF"), caretAtEnd("ABC DEF")},
        EditCase{"tab becomes a blank", caretAtEnd(""), caretAtEnd("KEPEK1A\tDCT"), caretAtEnd("KEPEK1A DCT")},
        EditCase{"Windows line end becomes one blank", caretAtEnd(""), caretAtEnd("EDDM\r\nEDDF\r\n"),
                 caretAtEnd("EDDM EDDF ")},
        EditCase{"every other line break becomes a blank", caretAtEnd(""),
                 caretAtEnd(QString::fromUtf8("A\rB\vC\fD\u2028E\u2029F\n\nG")), caretAtEnd("A B C D E F  G")},
        EditCase{"caret after a Windows line end in the middle", caretAtEnd("AB"), caretAt("A\r\nB", 3),
                 caretAt("A B", 2)},
        EditCase{"selection inside a Windows line end", caretAtEnd(""), EditValue{"A\r\nB", 2, 4, {}},
                 EditValue{"A B", 2, 3, {}}},
        // An emoji is two UTF-16 units: both go, and the caret after it moves back by two.
        EditCase{"surrogate pair removed, offsets in UTF-16 units", caretAt("AB", 1),
                 caretAt(QString::fromUtf8("A\U0001F600B"), 3), caretAt("AB", 1)},
        EditCase{"selection across a removed character", caretAtEnd(""), EditValue{"a.b.c", 1, 4, {}},
                 EditValue{"abc", 1, 2, {}}}));

struct AltitudeCase {
  const char* typed;
  const char* expected;  // nullptr: left exactly as typed
};

// The quotes make rows of nothing but blanks visible in a failure message.
std::ostream& operator<<(std::ostream& out, const AltitudeCase& c) { return out << '"' << c.typed << '"'; }

class AltitudeCompletion : public ::testing::TestWithParam<AltitudeCase> {};

TEST_P(AltitudeCompletion, CompletesOnlyBareAltitudes) {
  const AltitudeCase& c = GetParam();
  const std::optional<QString> completed = completeAltitude(QString::fromUtf8(c.typed));
  if (c.expected == nullptr) {
    // The message is built only when the check fails, which is when there is a value to
    // dereference.
    EXPECT_FALSE(completed.has_value()) << completed->toStdString();
  } else {
    // ASSERT leaves the test here when there is no completion, because the lines below dereference
    // it.
    ASSERT_TRUE(completed.has_value());
    EXPECT_EQ(completed->toStdString(), c.expected);
    // Completing again changes nothing.
    EXPECT_FALSE(completeAltitude(*completed).has_value());
  }
}

// Two or three digits gain "FL" in front with leading zeros kept, so "050" gives "FL050"; four or
// five gain " ft" behind. Blanks around bare digits go with the completion, but " FL350 " keeps
// its own, since text holding anything besides digits and outer blanks is left alone. That also
// makes a second completion do nothing.
INSTANTIATE_TEST_SUITE_P(Table, AltitudeCompletion,
                         ::testing::Values(AltitudeCase{"", nullptr}, AltitudeCase{"   ", nullptr},
                                           AltitudeCase{"5", nullptr}, AltitudeCase{"50", "FL50"},
                                           AltitudeCase{"050", "FL050"}, AltitudeCase{"350", "FL350"},
                                           AltitudeCase{" 350 ", "FL350"}, AltitudeCase{"5000", "5000 ft"},
                                           AltitudeCase{"12000", "12000 ft"}, AltitudeCase{"FL350", nullptr},
                                           AltitudeCase{" FL350 ", nullptr}, AltitudeCase{"fl350", nullptr},
                                           AltitudeCase{"FL 350", nullptr}, AltitudeCase{"5000ft", nullptr},
                                           AltitudeCase{"5000 ft", nullptr}, AltitudeCase{"5000 FT", nullptr},
                                           AltitudeCase{"3,500", nullptr}, AltitudeCase{"A050", nullptr},
                                           // Digits of other scripts are not ASCII digits.
                                           AltitudeCase{"\u0663\u0665\u0660", nullptr}));

}  // namespace
}  // namespace skyquill
