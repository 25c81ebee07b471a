#pragma once

#include <stdexcept>

namespace skyquill::simbrief {

// A failed SimBrief import. what() is a human-readable description in UTF-8
// that the screen shows after its fixed error text.
class SimbriefError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace skyquill::simbrief
