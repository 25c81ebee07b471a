// When an actual value counts as changed from the expected one, and the
// clearance as the one line a pilot reads back.
#include "screens/clearance_comparison.h"

#include <gtest/gtest.h>

namespace skyquill {
namespace {

// Case and outer spaces do not count, but an inner space does: "KEPEK 1A" differs from "KEPEK1A".
TEST(ClearanceComparison, ValuesDifferOnlyInLettersThatBothSidesHold) {
  struct Case {
    const char* actual;
    const char* expected;
    bool differs;
  };
  const Case cases[] = {
      {"KEPEK1B", "KEPEK1A", true},
      {"kepek1a", "KEPEK1A", false},
      {"  KEPEK1A ", "KEPEK1A", false},
      {"KEPEK1A", " kepek1a", false},
      {"KEPEK 1A", "KEPEK1A", true},
      // An empty actual value takes the expected one.
      {"", "KEPEK1A", false},
      {"   ", "KEPEK1A", false},
      // Nothing was expected: the squawk, always.
      {"4723", "", false},
      {"", "", false},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the message names
  // the pair.
  for (const Case& c : cases)
    EXPECT_EQ(valueDiffers(QString::fromUtf8(c.actual), QString::fromUtf8(c.expected)), c.differs)
        << '"' << c.actual << "\" against \"" << c.expected << '"';
}

// Both sides are completed before they are compared: a bare "350" stands for FL350 and a bare
// "5000" for 5000 ft, and leading zeros drop out, so "FL70" equals "070" while "FL80" does not.
TEST(ClearanceComparison, AltitudesCompareAsTheirFieldsCompleteThem) {
  struct Case {
    const char* actual;
    const char* expected;
    bool differs;
  };
  const Case cases[] = {
      {"FL350", "350", false}, {"fl350", "FL350", false}, {"5000 ft", "5000", false},  {"5000", "5000 ft", false},
      {"FL70", "070", false},  {"FL070", "fl 70", false}, {"07000 ft", "7000", false}, {"FL80", "070", true},
      {"FL360", "350", true},  {"7000 ft", "5000", true}, {"", "350", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(altitudeDiffers(QString::fromUtf8(c.actual), QString::fromUtf8(c.expected)), c.differs)
        << '"' << c.actual << "\" against \"" << c.expected << '"';
  EXPECT_EQ(expectedNote(" KEPEK1A "), "expected KEPEK1A");
}

// The struct holds the squawk before the frequency, but the line speaks the departure frequency
// first and the squawk last. An item of spaces alone counts as empty, and its "via", "departure"
// or "squawk" goes with it, so commas stand only between items that are present.
TEST(ClearanceComparison, ReadbackLineNamesTheItemsInReadbackOrderAndLeavesOutEmptyOnes) {
  struct Case {
    Clearance clearance;  // limit, route, altitude, squawk, frequency
    const char* line;
  };
  const Case cases[] = {
      {{"EDDN", "SOM2W", "FL70", "4723", "127.25"}, "EDDN via SOM2W, FL70, departure 127.25, squawk 4723"},
      {{"EDDN", "", "FL70", "", "127.25"}, "EDDN, FL70, departure 127.25"},
      {{"", "SOM2W", "", "4723", ""}, "via SOM2W, squawk 4723"},
      {{" EDDN ", "  ", "5000 ft", " ", ""}, "EDDN, 5000 ft"},
      {{"", "", "", "", "118.50"}, "departure 118.50"},
      {{"", "", "", "", ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(readbackLine(c.clearance).toStdString(), c.line);
}

}  // namespace
}  // namespace skyquill
