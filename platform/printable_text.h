#pragma once

#include <string>
#include <string_view>

namespace skyquill::platform {

// Text read from a file, made fit for a console line or a message: each
// control character (C0, DEL and C1) and each byte that is not valid UTF-8 is
// written as \xNN (\u{NN} for C1), and a backslash as two, so that nothing in
// a file can move the cursor, ring the bell or change a terminal's state.
std::string printableText(std::string_view text);

}  // namespace skyquill::platform
