// Every file the program keeps for itself (the settings, the window's
// placement, the kept first frame, the renderer's verdict) is read and
// written here, the same way on every platform:
//  - a read takes only a regular file of the user's own, never through a
//    link and never waiting (a FIFO, a device or a folder at the name is
//    refused at once), and at most a given number of bytes;
//  - a write goes to a new temporary of a unique name in the same folder
//    ("<name>.~skyquill-write-<16 hexadecimal digits>.tmp", created
//    exclusively), flushed, then renamed over the name in one step, so that a
//    kill leaves the old file or the new one and nothing that the name
//    pointed to is ever written through;
//  - a write never puts down more than its reader would take;
//  - temporaries of that naming left by killed writes go once they are a
//    minute old; nothing else is ever removed.
// Plain C++ without Qt, so that both hosts link it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace skyquill::platform {

enum class ReadOutcome {
  kRead,     // the bytes are there
  kMissing,  // nothing at the name
  kRefused,  // something at the name that is not to be read; `reason` says what
};

struct FileRead {
  ReadOutcome outcome = ReadOutcome::kMissing;
  std::size_t size = 0;  // bytes read
  std::string reason;    // kRefused: a short clause, "it is not a regular file"
};

struct ReadRules {
  std::size_t maxBytes = 0;
  // A symbolic link to a regular file of the user's own is read through (a
  // settings file kept elsewhere by the user). Any other link is refused.
  bool followLink = false;
};

// Reads the whole file into `bytes`. Refused: anything but a regular file of
// the user's own, a link (unless followed), and a file larger than
// rules.maxBytes.
FileRead readOwnFile(const std::filesystem::path& file, std::string& bytes, const ReadRules& rules);

// Reads the file into the pieces, one after another, which it must fill
// exactly: a file of another size is refused without being read.
FileRead readOwnFileExactly(const std::filesystem::path& file, std::initializer_list<std::span<char>> pieces);

struct FileWrite {
  bool written = false;
  std::string reason;  // not written: a short clause saying why
};

struct WriteRules {
  std::size_t maxBytes = 0;  // the same as the reader's
  // False for a cache that the program can make again: the data is not
  // forced to the disk before the rename.
  bool flush = true;
  // The name is a symbolic link to a regular file of the user's own: that
  // file is replaced (in its own folder), and the link stays.
  bool followLink = false;
  // An empty folder at the name (a cache's, where nothing of the user's can
  // be) is removed first; otherwise a folder there fails the write.
  bool clearEmptyFolder = false;
  // A file that the user made read-only is left as it is (their settings,
  // kept as they are); otherwise it is replaced like any other.
  bool keepReadOnly = false;
};

// Replaces the file with the pieces, one after another. Also removes the
// file's stale temporaries. The folder must exist and be the user's own.
FileWrite replaceOwnFile(const std::filesystem::path& file, std::initializer_list<std::string_view> pieces,
                         const WriteRules& rules);
inline FileWrite replaceOwnFile(const std::filesystem::path& file, std::string_view bytes, const WriteRules& rules) {
  return replaceOwnFile(file, {bytes}, rules);
}

// Removes what the name holds (never what a link there points to), or an
// empty folder there. True when nothing is left at the name.
bool removeOwnFile(const std::filesystem::path& file);

// Removes the file's own temporaries (the naming above, one name only, a
// regular file of the user's own) last changed more than a minute ago: a
// write takes milliseconds, so those belong to writes that were killed.
void removeStaleTemporaries(const std::filesystem::path& file);

// Makes the folder and its missing parents (private to the user). True when
// it is then a folder of the user's own.
bool makeOwnFolder(const std::filesystem::path& folder);

// Whether `name` is one of `fileName`'s temporaries.
bool isTemporaryOf(std::string_view name, std::string_view fileName);

// The temporary marker, between the file's name and the random digits.
inline constexpr std::string_view kTemporaryMarker = ".~skyquill-write-";
inline constexpr std::string_view kTemporarySuffix = ".tmp";
inline constexpr int kStaleAfterSeconds = 60;

}  // namespace skyquill::platform
