// The program's own files on POSIX systems.
#include "own_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

namespace skyquill::platform {
namespace {

namespace fs = std::filesystem;

std::string errorText(int error) { return std::strerror(error); }

std::string largerThan(std::size_t maxBytes) { return "it is larger than " + std::to_string(maxBytes) + " bytes"; }

// The file a link at `file` names, when it is a link to something that
// exists; else `file` itself.
fs::path linkedFile(const fs::path& file) {
  struct stat status {};
  // lstat() looks at the link itself. A link whose target does not exist makes realpath() fail,
  // and the name comes back unchanged for the caller to deal with.
  if (::lstat(file.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return file;
  char* resolved = ::realpath(file.c_str(), nullptr);
  if (resolved == nullptr) return file;
  fs::path target(resolved);
  std::free(resolved);
  return target;
}

// Opens the file for reading as the module's rules say; on refusal the
// result's reason is set and -1 comes back.
int openOwnFile(const fs::path& file, bool followLink, FileRead& result, struct stat& status) {
  // A followed link is resolved here, before the open, so O_NOFOLLOW can stay on in both cases. A
  // link that could not be resolved is still a link at open() and is refused with ELOOP, not
  // reported as missing.
  const fs::path opened = followLink ? linkedFile(file) : file;
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int descriptor = ::open(opened.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    if (errno == ENOENT) {
      result.outcome = ReadOutcome::kMissing;
    } else {
      result.outcome = ReadOutcome::kRefused;
      result.reason = errno == ELOOP ? "it is a symbolic link" : errorText(errno);
    }
    return -1;
  }
  // Refused until every check has passed. The checks use the descriptor, so they speak of the file
  // that was opened even if the name has since come to hold another.
  result.outcome = ReadOutcome::kRefused;
  if (::fstat(descriptor, &status) != 0) {
    result.reason = errorText(errno);
  } else if (!S_ISREG(status.st_mode)) {
    result.reason = "it is not a regular file";
  } else if (status.st_uid != ::geteuid()) {
    result.reason = "it belongs to another user";
  } else {
    result.outcome = ReadOutcome::kRead;
    return descriptor;
  }
  ::close(descriptor);
  return -1;
}

// Reads up to `size` bytes; the count read, or -1.
ssize_t readUpTo(int descriptor, char* into, std::size_t size) {
  std::size_t done = 0;
  // read() may give fewer bytes than asked for, so it is repeated. A count below `size` therefore
  // means that the file ended there.
  while (done < size) {
    const ssize_t got = ::read(descriptor, into + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

bool writeAll(int descriptor, std::string_view bytes) {
  // write() may take only a part, and the view then moves on to what is left. An empty piece
  // succeeds without a call.
  while (!bytes.empty()) {
    const ssize_t put = ::write(descriptor, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

std::string temporaryName(const std::string& fileName) {
  static std::mt19937_64 generator{std::random_device{}()};
  // Sixteen digits, padded with zeros, and the terminating NUL. isTemporaryOf accepts exactly this
  // form, so the two must change together.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016" PRIx64, static_cast<std::uint64_t>(generator()));
  return fileName + std::string(kTemporaryMarker) + digits + std::string(kTemporarySuffix);
}

}  // namespace

// `bytes` holds something only after kRead; on each way out without it the buffer is empty.
FileRead readOwnFile(const fs::path& file, std::string& bytes, const ReadRules& rules) {
  FileRead result;
  struct stat status {};
  bytes.clear();
  const int descriptor = openOwnFile(file, rules.followLink, result, status);
  if (descriptor < 0) return result;
  if (static_cast<std::uintmax_t>(status.st_size) > rules.maxBytes) {
    ::close(descriptor);
    return {ReadOutcome::kRefused, 0, largerThan(rules.maxBytes)};
  }
  // One byte more than allowed: the file may have grown since.
  bytes.resize(rules.maxBytes + 1);
  // With a limit of 100 bytes, 101 are asked for: a count of 101 means too large, while 100 or
  // fewer is the whole file.
  const ssize_t got = readUpTo(descriptor, bytes.data(), bytes.size());
  // Kept before close(), which may change errno.
  const int readError = errno;
  ::close(descriptor);
  if (got < 0) {
    bytes.clear();
    return {ReadOutcome::kRefused, 0, errorText(readError)};
  }
  if (static_cast<std::size_t>(got) > rules.maxBytes) {
    bytes.clear();
    return {ReadOutcome::kRefused, 0, largerThan(rules.maxBytes)};
  }
  bytes.resize(static_cast<std::size_t>(got));
  result.size = bytes.size();
  return result;
}

// The pieces are filled directly, so a failure part-way leaves them partly overwritten. Their
// contents count only when the outcome is kRead.
FileRead readOwnFileExactly(const fs::path& file, std::initializer_list<std::span<char>> pieces) {
  std::size_t size = 0;
  for (std::span<char> piece : pieces) size += piece.size();
  FileRead result;
  struct stat status {};
  const int descriptor = openOwnFile(file, false, result, status);
  if (descriptor < 0) return result;
  if (static_cast<std::uintmax_t>(status.st_size) != size) {
    ::close(descriptor);
    return {ReadOutcome::kRefused, 0, "it is not of the size expected"};
  }
  for (std::span<char> piece : pieces) {
    const ssize_t got = readUpTo(descriptor, piece.data(), piece.size());
    // A short count without an error means that the file has shrunk since its size was taken;
    // errno says nothing then.
    if (got < 0 || static_cast<std::size_t>(got) != piece.size()) {
      const int readError = errno;
      ::close(descriptor);
      return {ReadOutcome::kRefused, 0, got < 0 ? errorText(readError) : "it is not of the size expected"};
    }
  }
  ::close(descriptor);
  result.size = size;
  return result;
}

FileWrite replaceOwnFile(const fs::path& file, std::initializer_list<std::string_view> pieces,
                         const WriteRules& rules) {
  std::size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  // Checked before anything is touched, so an oversized write leaves the old file and its
  // temporaries as they were.
  if (total > rules.maxBytes) return {false, "it would be larger than " + std::to_string(rules.maxBytes) + " bytes"};

  fs::path target = file;
  struct stat status {};
  if (rules.followLink) {
    // The target changes only when the link leads to a regular file of the user's own. Otherwise
    // it stays the name itself, and the rename replaces the link there.
    const fs::path linked = linkedFile(file);
    if (linked != file && ::stat(linked.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == ::geteuid())
      target = linked;
  }
  // A bare name such as "settings.json" has an empty parent and means the current folder. The
  // temporary goes into the target's folder, since rename() cannot cross file systems.
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
    return {false, "its folder is not a folder of the user's own"};
  removeStaleTemporaries(target);

  // The file keeps the permissions it had; a new one is the user's alone.
  mode_t mode = 0600;
  // lstat() does not follow a link at the target. A link, like a FIFO, matches neither branch
  // below, and the new file keeps mode 0600.
  if (::lstat(target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      if (!rules.clearEmptyFolder || ::rmdir(target.c_str()) != 0) return {false, "it is a folder"};
    } else if (S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
      // This needs an explicit check because rename() asks for write permission on the folder, not
      // on the file it replaces.
      if (rules.keepReadOnly && (status.st_mode & S_IWUSR) == 0) return {false, "it is read-only"};
      // Drops the file type and keeps the permission bits: 0100644 becomes 0644.
      mode = status.st_mode & 07777;
    }
  }

  const std::string fileName = target.filename().string();
  fs::path temporary;
  int descriptor = -1;
  // Only a name already taken is worth another try with new digits; other errors end the loop at
  // once.
  for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
    temporary = folder / temporaryName(fileName);
    descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) return {false, "cannot create a file beside it: " + errorText(errno)};
  // Set on the descriptor because the mode given to open() is cut by the umask. Until then the
  // file is open to the user alone.
  bool ok = ::fchmod(descriptor, mode) == 0;
  for (std::string_view piece : pieces) ok = ok && writeAll(descriptor, piece);
  // The contents must reach the disk before the rename, or a crash could leave the name on a file
  // whose data was never stored.
  if (ok && rules.flush) ok = ::fsync(descriptor) == 0;
  const int writeError = errno;
  // close() stands left of the && so that it runs after a failed write too. Its own failure also
  // drops the temporary instead of renaming it.
  ok = ::close(descriptor) == 0 && ok;
  if (!ok) {
    ::unlink(temporary.c_str());
    return {false, "cannot write a file beside it: " + errorText(writeError)};
  }
  // rename() replaces the name itself, never what a link there points to.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    return {false, "cannot replace it: " + errorText(renameError)};
  }
  return {true, {}};
}

bool removeOwnFile(const fs::path& file) {
  struct stat status {};
  // A name that holds nothing already counts as removed; any other error does not.
  if (::lstat(file.c_str(), &status) != 0) return errno == ENOENT;
  // rmdir() takes only an empty folder, and unlink() removes a link without touching its target.
  return (S_ISDIR(status.st_mode) ? ::rmdir(file.c_str()) : ::unlink(file.c_str())) == 0;
}

// Does what it can: a folder that cannot be opened or an entry that cannot be removed is passed
// over, and the caller is not told.
void removeStaleTemporaries(const fs::path& file) {
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const std::string fileName = file.filename().string();
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(entries)) {
    if (!isTemporaryOf(entry->d_name, fileName)) continue;
    struct stat status {};
    // A temporary has one name; a file with more is someone's hard link.
    if (::fstatat(::dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid() || status.st_nlink != 1)
      continue;
    // The distance counts in both directions, so a temporary dated 100 seconds ahead, as after the
    // clock was set back, goes too. One exactly 60 seconds old stays.
    if (std::abs(static_cast<double>(now - status.st_mtime)) > kStaleAfterSeconds)
      ::unlinkat(::dirfd(entries), entry->d_name, 0);
  }
  ::closedir(entries);
}

bool makeOwnFolder(const fs::path& folder) {
  fs::path made;
  // Goes down the path one part at a time: "/a/b" tries "/", "/a" and "/a/b". Folders already
  // there give EEXIST and keep their permissions.
  for (const fs::path& part : folder) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) break;
  }
  struct stat status {};
  // EEXIST may also have meant a file, so the result rests on this check alone. stat() follows
  // links, so a link to a folder of the user's own is accepted.
  return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

}  // namespace skyquill::platform
