// The program's own files on Windows.
#include "own_files.h"

#include <windows.h>

#include <cstdio>
#include <random>

namespace skyquill::platform {
namespace {

namespace fs = std::filesystem;

// Gives a phrase that fits inside a longer message, such as "cannot replace it: ". A code without
// a system text yields "error " and its number.
std::string errorText(DWORD error) {
  char text[256] = {};
  // Inserts are ignored because no arguments are passed: a system text containing %1 is copied as
  // it stands. On failure the length is 0, which leads to the numeric fallback.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      text, sizeof text, nullptr);
  std::string message(text, length);
  // System texts usually end with a full stop and a line break, so "Access is denied." with CR and
  // LF becomes "Access is denied".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  if (message.empty()) {
    char code[32];
    std::snprintf(code, sizeof code, "error %lu", static_cast<unsigned long>(error));
    message = code;
  }
  return message;
}

std::string largerThan(std::size_t maxBytes) { return "it is larger than " + std::to_string(maxBytes) + " bytes"; }

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The second code comes back when a folder on the way is missing, so an absent folder counts as an
// absent file too.
bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The file a link at `file` names, when it is a link to something that
// exists; else `file` itself.
fs::path linkedFile(const fs::path& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return file;
  // Without FILE_FLAG_OPEN_REPARSE_POINT the open goes through the link, so a link whose target is
  // gone fails here and the link's own path is returned.
  const HANDLE handle = CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return file;
  wchar_t resolved[MAX_PATH * 4];
  const DWORD length = GetFinalPathNameByHandleW(handle, resolved, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  // When the buffer is too small the call returns the length it needs, not 0, so both ends are
  // tested before `resolved` is used.
  if (length == 0 || length >= MAX_PATH * 4) return file;
  return fs::path(std::wstring(resolved, length));
}

// Opens the file for reading as the module's rules say; on refusal the
// result's reason is set and INVALID_HANDLE_VALUE comes back.
HANDLE openOwnFile(const fs::path& file, bool followLink, FileRead& result, std::uint64_t& size) {
  // Refusal is the default, so an early return has only to add a reason; a missing file and a
  // successful open overwrite it.
  result.outcome = ReadOutcome::kRefused;
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (isMissing(error)) {
      result.outcome = ReadOutcome::kMissing;
    } else {
      result.reason = errorText(error);
    }
    return INVALID_HANDLE_VALUE;
  }
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Tested before the directory bit because a link to a folder carries both attributes. With
  // followLink set, such a link is refused by the next test.
  if (link && !followLink) {
    result.reason = "it is a link";
    return INVALID_HANDLE_VALUE;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    result.reason = "it is not a regular file";
    return INVALID_HANDLE_VALUE;
  }
  // Leaving out FILE_SHARE_WRITE makes the open fail while another handle has write access, and
  // keeps new writers out until this one closes. When links are not followed, the extra flag opens
  // a link itself, so that the check on the handle can see it.
  const HANDLE handle =
      CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (isMissing(error)) {
      result.outcome = ReadOutcome::kMissing;
    } else {
      result.reason = errorText(error);
    }
    return INVALID_HANDLE_VALUE;
  }
  // What was opened, checked again on the handle: the name may have changed
  // since its attributes were read.
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !followLink)) {
    CloseHandle(handle);
    result.reason = "it is not a regular file";
    return INVALID_HANDLE_VALUE;
  }
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 5 give 4294967301.
  size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  result.outcome = ReadOutcome::kRead;
  return handle;
}

// Reads up to `size` bytes; the count read, or -1 with the error set.
long long readUpTo(HANDLE handle, char* into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // ReadFile takes a 32-bit count, so the size is capped at 16 MiB before the cast could cut it
    // off.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 24));
    DWORD got = 0;
    if (!ReadFile(handle, into + done, chunk, &got, nullptr)) return -1;
    // A successful read of 0 bytes is the end of the file. The count then falls short of `size`,
    // and it is for the callers to judge that.
    if (got == 0) break;
    done += got;
  }
  return static_cast<long long>(done);
}

bool writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 24));
    DWORD put = 0;
    // A successful write of 0 bytes counts as a failure, since the loop would otherwise repeat
    // without progress.
    if (!WriteFile(handle, bytes.data(), chunk, &put, nullptr) || put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

// The name starts with the target's own name and the marker, which is what
// removeStaleTemporaries() searches for; change the two together.
std::wstring temporaryName(const std::wstring& fileName) {
  // Seeded once per process and then advanced, so a retry in replaceOwnFile() gets a fresh number.
  static std::mt19937_64 generator{std::random_device{}() ^ GetTickCount64() ^ GetCurrentProcessId()};
  wchar_t digits[17];
  std::swprintf(digits, 17, L"%016llx", static_cast<unsigned long long>(generator()));
  return fileName + fs::path(std::string(kTemporaryMarker)).wstring() + digits +
         fs::path(std::string(kTemporarySuffix)).wstring();
}

}  // namespace

FileRead readOwnFile(const fs::path& file, std::string& bytes, const ReadRules& rules) {
  FileRead result;
  std::uint64_t size = 0;
  bytes.clear();
  const HANDLE handle = openOwnFile(file, rules.followLink, result, size);
  if (handle == INVALID_HANDLE_VALUE) return result;
  // Refuses on the reported size, before a buffer is allocated or a byte is read.
  if (size > rules.maxBytes) {
    CloseHandle(handle);
    return {ReadOutcome::kRefused, 0, largerThan(rules.maxBytes)};
  }
  // One byte more than allowed is asked for, so that a file longer than its reported size shows
  // itself: with a limit of 4096, a count of 4097 means refusal.
  bytes.resize(rules.maxBytes + 1);
  const long long got = readUpTo(handle, bytes.data(), bytes.size());
  // Taken before CloseHandle(), which may change the last error. It has a meaning only when `got`
  // is negative.
  const DWORD readError = GetLastError();
  CloseHandle(handle);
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

// Fills the pieces one after another from a file whose size must equal their sum: pieces of 16 and
// 100 bytes accept a file of 116. Links are refused. After a failed read, earlier pieces may
// already hold new data.
FileRead readOwnFileExactly(const fs::path& file, std::initializer_list<std::span<char>> pieces) {
  std::size_t size = 0;
  for (std::span<char> piece : pieces) size += piece.size();
  FileRead result;
  std::uint64_t fileSize = 0;
  const HANDLE handle = openOwnFile(file, false, result, fileSize);
  if (handle == INVALID_HANDLE_VALUE) return result;
  if (fileSize != size) {
    CloseHandle(handle);
    return {ReadOutcome::kRefused, 0, "it is not of the size expected"};
  }
  for (std::span<char> piece : pieces) {
    const long long got = readUpTo(handle, piece.data(), piece.size());
    if (got < 0 || static_cast<std::size_t>(got) != piece.size()) {
      const DWORD readError = GetLastError();
      CloseHandle(handle);
      return {ReadOutcome::kRefused, 0, got < 0 ? errorText(readError) : "it is not of the size expected"};
    }
  }
  CloseHandle(handle);
  result.size = size;
  return result;
}

// Writes the new contents to a temporary in the same folder, then renames it over the target, so a
// failed write leaves the old contents in place. The size limit is checked before anything on the
// disk is touched.
FileWrite replaceOwnFile(const fs::path& file, std::initializer_list<std::string_view> pieces,
                         const WriteRules& rules) {
  std::size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  if (total > rules.maxBytes) return {false, "it would be larger than " + std::to_string(rules.maxBytes) + " bytes"};

  // With the link resolved, the rename replaces the file it names and the link stays; otherwise
  // the link itself is replaced.
  fs::path target = rules.followLink ? linkedFile(file) : file;
  const fs::path folder = target.parent_path();
  const DWORD folderAttributes = GetFileAttributesW(folder.c_str());
  if (folderAttributes == INVALID_FILE_ATTRIBUTES || (folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return {false, "its folder is not a folder of the user's own"};
  removeStaleTemporaries(target);

  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // RemoveDirectoryW() fails on a folder that has something in it, so contents are not lost
      // even when clearing is allowed.
      if (!rules.clearEmptyFolder || !RemoveDirectoryW(target.c_str())) return {false, "it is a folder"};
    } else if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      if (rules.keepReadOnly) return {false, "it is read-only"};
      // MoveFileExW() cannot replace a read-only file, so the attribute has to go before the
      // rename.
      SetFileAttributesW(target.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
  }

  const std::wstring fileName = target.filename().wstring();
  fs::path temporary;
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD createError = 0;
  // Only a name already taken is worth another try, up to 16 in all; a different error, such as
  // denied access, would come back each time.
  for (int attempt = 0; attempt < 16 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = folder / temporaryName(fileName);
    // CREATE_NEW fails if the name exists, so no existing file is overwritten. Sharing nothing
    // keeps other programs out until the contents are complete.
    handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    createError = GetLastError();
    if (handle == INVALID_HANDLE_VALUE && createError != ERROR_FILE_EXISTS && createError != ERROR_ALREADY_EXISTS)
      break;
  }
  if (handle == INVALID_HANDLE_VALUE) return {false, "cannot create a file beside it: " + errorText(createError)};
  bool ok = true;
  // After the first failure the remaining pieces are skipped, so the last error is still that of
  // the failed write.
  for (std::string_view piece : pieces) ok = ok && writeAll(handle, piece);
  if (ok && rules.flush) ok = FlushFileBuffers(handle) != 0;
  const DWORD writeError = GetLastError();
  // The handle shares nothing, so it must be closed before the temporary can be renamed or
  // deleted.
  CloseHandle(handle);
  if (!ok) {
    DeleteFileW(temporary.c_str());
    return {false, "cannot write a file beside it: " + errorText(writeError)};
  }
  if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Saved first, because deleting the temporary may change the last error.
    const DWORD renameError = GetLastError();
    DeleteFileW(temporary.c_str());
    return {false, "cannot replace it: " + errorText(renameError)};
  }
  return {true, {}};
}

// True means that nothing is left at the name, so a file already missing is a success. A folder
// goes only when it is empty.
bool removeOwnFile(const fs::path& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return isMissing(GetLastError());
  // Either call removes a link itself, never what it names.
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryW(file.c_str()) != 0
                                                      : DeleteFileW(file.c_str()) != 0;
}

// Deletes what interrupted writes left beside `file`. A candidate must have a matching name, be
// neither folder nor link, be old enough and have a single name on the disk; failures are passed
// over silently.
void removeStaleTemporaries(const fs::path& file) {
  const fs::path folder = file.parent_path();
  const std::string fileName = utf8(file.filename());
  // The wildcard is only a first sieve; isTemporaryOf() decides on each name found.
  const fs::path pattern =
      folder / (file.filename().wstring() + fs::path(std::string(kTemporaryMarker)).wstring() + L"*");
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  constexpr long long kTicksPerSecond = 10'000'000;
  do {
    // In a do-while loop `continue` still runs the condition, so the search moves on to the next
    // entry.
    if (!isTemporaryOf(utf8(fs::path(found.cFileName)), fileName) ||
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      continue;
    const long long age = ticks(now) - ticks(found.ftLastWriteTime);
    // A recent temporary may belong to a write in progress, so it stays. The lower bound lets one
    // dated far in the future, as after a clock was set back, count as stale too.
    if (age <= kStaleAfterSeconds * kTicksPerSecond && age >= -kStaleAfterSeconds * kTicksPerSecond) continue;
    const fs::path temporary = folder / found.cFileName;
    // A temporary has one name; a file with more is someone's hard link.
    const HANDLE handle = CreateFileW(temporary.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) continue;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool single = GetFileInformationByHandle(handle, &information) && information.nNumberOfLinks == 1;
    CloseHandle(handle);
    if (single) DeleteFileW(temporary.c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// The answer comes from looking at the folder afterwards, not from `error`: a folder that was
// there already is a success, and a file at the name is a failure.
bool makeOwnFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace skyquill::platform
