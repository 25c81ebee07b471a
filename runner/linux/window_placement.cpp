#include "window_placement.h"

#include "kept_placement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

using skyquill::host::Box;
using skyquill::host::KeptPlacement;

namespace {

// Logical units already: the record's scale is always that of 96 DPI.
constexpr int kLogicalDpi = 96;
constexpr size_t kLargestRecord = 256;

std::optional<std::string> readSmallFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::string text(kLargestRecord + 1, '\0');
  ssize_t got = -1;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) got = read(fd, text.data(), text.size());
  close(fd);
  if (got < 0 || static_cast<size_t>(got) > kLargestRecord) return std::nullopt;
  text.resize(static_cast<size_t>(got));
  return text;
}

}  // namespace

std::optional<std::string> keptPlacementFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/skyquill/window.json";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/skyquill/window.json";
  return std::nullopt;
}

void restoreKeptPlacement(SqViewRef view, const std::string& file, int minimumWidth, int minimumHeight) {
  const std::optional<std::string> text = readSmallFile(file);
  if (!text) return;
  const std::optional<KeptPlacement> kept = skyquill::host::ParseKeptPlacement(*text);
  if (!kept) return;
  std::vector<SqBox> screens(static_cast<size_t>(SqScreenWorkAreas(nullptr, 0)));
  SqScreenWorkAreas(screens.data(), static_cast<int>(screens.size()));
  std::vector<Box> areas;
  for (const SqBox& screen : screens) areas.push_back(Box{screen.left, screen.top, screen.width, screen.height});
  // The box is the client area; the rule is applied to the window manager's
  // frame around it, whose title bar is what the pilot takes hold of. The
  // frame is not known before the window is shown; these are openbox's. A
  // taller title bar can stick out above a work area by the difference.
  constexpr int kSide = 1, kTitle = 20, kBottom = 5;
  const Box frame{kept->normal.left - kSide, kept->normal.top - kTitle, kept->normal.width + 2 * kSide,
                  kept->normal.height + kTitle + kBottom};
  const skyquill::host::WindowLimits limits{minimumWidth + 2 * kSide, minimumHeight + kTitle + kBottom, kTitle,
                                            skyquill::host::kGrabWidth};
  const Box placed = skyquill::host::PlaceOnWorkAreas(frame, areas, limits);
  const SqBox box{placed.left + kSide, placed.top + kTitle, placed.width - 2 * kSide, placed.height - kTitle - kBottom};
  SqViewSetPlacement(view, &box, kept->maximized);
}

void keepPlacement(SqViewRef view, const std::string& file) {
  SqBox normal{};
  bool maximized = false;
  if (!SqViewGetPlacement(view, &normal, &maximized)) return;
  const KeptPlacement kept{Box{normal.left, normal.top, normal.width, normal.height}, kLogicalDpi, maximized};
  const std::string text = skyquill::host::FormatKeptPlacement(kept);

  const std::string folder = file.substr(0, file.rfind('/'));
  mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  const std::string temporary = file + ".new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  const bool complete = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  close(fd);
  if (!complete || rename(temporary.c_str(), file.c_str()) != 0) unlink(temporary.c_str());
}
