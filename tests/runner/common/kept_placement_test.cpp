// The kept placement's record and the rule for where a kept box opens: plain
// C++ that both hosts share, run natively and under Wine.
#include "kept_placement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace skyquill::host {

// Stands outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which does not search there. A failed case then shows a box as "0,390 900x650".
inline void PrintTo(const Box& box, std::ostream* out) {
  *out << box.left << "," << box.top << " " << box.width << "x" << box.height;
}

namespace {

// Pins the exact text as well as the round trip: key order and the absence of blanks are part of
// what FormatKeptPlacement writes. The negative left edge must survive.
TEST(KeptPlacementRecord, ReadsBackWhatItWritesAndNothingElse) {
  const KeptPlacement kept{{-1900, 40, 900, 650}, 144, true};
  const std::string text = FormatKeptPlacement(kept);
  EXPECT_EQ(text, R"({"left":-1900,"top":40,"width":900,"height":650,"dpi":144,"maximized":true})");
  EXPECT_EQ(ParseKeptPlacement(text), kept);

  // Each row departs from a good record in one way. Swapped keys, an extra key and text after the
  // closing brace are refused like a torn record, so a new or reordered field makes records
  // already kept unreadable. Zero or negative sizes, a zero dpi and a left edge of 99999999 fail
  // although they are well-formed numbers.
  const char* broken[] = {
      "",
      "{",
      R"({"left":10,"top":10,"width":1280,"hei)",  // torn
      R"({"left":10,"top":10,"width":1280,"height":720,"dpi":96,"maximized":false}x)",
      R"({"left":10,"top":10,"width":0,"height":720,"dpi":96,"maximized":false})",
      R"({"left":10,"top":10,"width":1280,"height":-5,"dpi":96,"maximized":false})",
      R"({"left":10,"top":10,"width":1280,"height":720,"dpi":0,"maximized":false})",
      R"({"left":10,"top":10,"width":1280,"height":720,"dpi":96,"maximized":maybe})",
      R"({"left":99999999,"top":10,"width":1280,"height":720,"dpi":96,"maximized":false})",
      R"({"top":10,"left":10,"width":1280,"height":720,"dpi":96,"maximized":false})",
      R"({"left":10,"top":10,"width":1280,"height":720,"dpi":96,"maximized":false,"x":1})",
      R"({"left":10 "top":10,"width":1280,"height":720,"dpi":96,"maximized":false})",
  };
  for (const char* text : broken) {
    EXPECT_FALSE(ParseKeptPlacement(text)) << text;
  }
}

// The formatter writes no blanks, but the parser takes spaces, tabs and line breaks around each
// part, including before the first brace and after the last.
TEST(KeptPlacementRecord, BlanksBetweenThePartsAreRead) {
  const KeptPlacement expected{{300, 200, 900, 650}, 120, false};
  const char* records[] = {
      R"({ "left": 300, "top": 200, "width": 900, "height": 650, "dpi": 120, "maximized": false })",
      "{\n  \"left\" : 300,\n  \"top\" : 200,\n  \"width\" : 900,\n  \"height\" : 650,\n  \"dpi\" : 120,\n"
      "  \"maximized\" : false\n}\n",
      "\t{\"left\":300,\"top\":200,\"width\":900,\"height\":650,\"dpi\":120,\"maximized\":false}\r\n",
  };
  for (const char* text : records) {
    EXPECT_EQ(ParseKeptPlacement(text), expected) << text;
  }
}

TEST(KeptPlacementRules, OpensWithinReachAtASizeThatFits) {
  // Two monitors side by side, the second smaller; a task bar at the bottom
  // of each.
  const std::vector<Box> areas = {{0, 0, 1920, 1040}, {1920, 0, 1280, 984}};
  // The first two numbers are the smallest width and height: the 1 x 1 box opens at 420 x 480.
  const WindowLimits limits{420, 480, 30, 160};
  struct Case {
    const char* name;
    Box kept;
    Box opens;
  };
  // A box moves only when too little of its caption can be reached, and then just far enough to
  // lie inside an area. With left at -750, 150 px of 900 remain, under the limit of 160, so it
  // moves to 0; at -730, 170 px remain and it stays. A top of 1030 becomes 1040 - 650 = 390. Size
  // is cut to the area separately: the 8192 box keeps 2000,50 and overhangs, since 1200 px of its
  // caption still show.
  const Case cases[] = {
      {"on the first monitor", {10, 10, 1280, 720}, {10, 10, 1280, 720}},
      {"on the second monitor", {2000, 100, 900, 650}, {2000, 100, 900, 650}},
      {"across both, its caption on both", {1800, 100, 900, 650}, {1800, 100, 900, 650}},
      {"hanging off the bottom, its caption on the screen", {300, 900, 900, 650}, {300, 900, 900, 650}},
      {"flush with the top", {300, 0, 900, 650}, {300, 0, 900, 650}},
      {"its caption 5 px above the screen", {300, -5, 900, 650}, {300, 0, 900, 650}},
      {"only its bottom on the screen", {300, -620, 900, 650}, {300, 0, 900, 650}},
      {"its caption in the task bar", {300, 1030, 900, 650}, {300, 390, 900, 650}},
      {"20 px at the right edge", {3180, 100, 900, 650}, {2300, 100, 900, 650}},
      {"5 px at the left edge", {-895, 100, 900, 650}, {0, 100, 900, 650}},
      {"only the window buttons at the left edge", {-750, 100, 900, 650}, {0, 100, 900, 650}},
      {"enough of its caption to grab at the left edge", {-730, 100, 900, 650}, {-730, 100, 900, 650}},
      {"far right of everything", {5000, 100, 1280, 720}, {1920, 100, 1280, 720}},
      {"left of everything, low", {-4000, 2000, 900, 650}, {0, 390, 900, 650}},
      {"the largest record", {0, 0, 32767, 32767}, {0, 0, 1920, 1040}},
      {"larger than the second monitor, on it", {2000, 50, 8192, 8192}, {2000, 50, 1280, 984}},
      {"wider than the screen", {0, 0, 12000, 900}, {0, 0, 1920, 900}},
      {"wider than the screen, reaching onto it from the left", {-5000, 0, 12000, 900}, {0, 0, 1920, 900}},
      {"1 x 1", {100, 100, 1, 1}, {100, 100, 420, 480}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceOnWorkAreas(c.kept, areas, limits), c.opens) << c.name;
  }
  // Below the smallest size the window can have, the smallest size wins.
  EXPECT_EQ(PlaceOnWorkAreas({-300, 50, 900, 650}, {{0, 0, 400, 300}}, limits), (Box{0, 0, 420, 480}));
  // Without any work area (no screen known): where it was, no smaller than
  // the smallest size.
  EXPECT_EQ(PlaceOnWorkAreas({5000, 5000, 1, 1}, {}, limits), (Box{5000, 5000, 420, 480}));
}

}  // namespace
}  // namespace skyquill::host
