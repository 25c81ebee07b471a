// What both platforms' implementations share: the temporaries' naming.
#include "own_files.h"

#include <cctype>

namespace skyquill::platform {

bool isTemporaryOf(std::string_view name, std::string_view fileName) {
  constexpr std::size_t kDigits = 16;
  // For "a.json" the length must be 6 + 17 + 16 + 4 = 43. Checking it first keeps the digit loop
  // below inside the name.
  if (name.size() != fileName.size() + kTemporaryMarker.size() + kDigits + kTemporarySuffix.size()) return false;
  if (!name.starts_with(fileName)) return false;
  name.remove_prefix(fileName.size());
  if (!name.starts_with(kTemporaryMarker) || !name.ends_with(kTemporarySuffix)) return false;
  name.remove_prefix(kTemporaryMarker.size());
  // Only lower-case hexadecimal passes, the form in which temporaryName writes its digits.
  for (std::size_t i = 0; i < kDigits; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i])) && (name[i] < 'a' || name[i] > 'f')) return false;
  return true;
}

}  // namespace skyquill::platform
