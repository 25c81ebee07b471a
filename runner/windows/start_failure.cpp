#include "start_failure.h"

#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <deque>
#include <fstream>
#include <iostream>
#include <set>
#include <vector>

#include "skyquill/engine.h"
#include "wide_text.h"

namespace start_failure_seams {
MessageBoxFunction messageBox = MessageBoxW;
ConsoleWindowFunction consoleWindow = GetConsoleWindow;
}  // namespace start_failure_seams

namespace {

constexpr wchar_t kBoxTitle[] = L"Skyquill";
constexpr wchar_t kWhatToDo[] = L"\n\nPlease reinstall Skyquill.";
constexpr wchar_t kCannotStart[] = L"Skyquill cannot start: ";

std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) {
    return {};
  }
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(size, 0)), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  }
  return wide;
}

std::wstring FileName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Library images are read whole; none of ours comes near this.
constexpr std::streamoff kLargestImage = 512LL * 1024 * 1024;

std::optional<std::string> ReadFile(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary | std::ios::ate);
  if (!file) {
    return std::nullopt;
  }
  const std::streamoff size = file.tellg();
  if (size < 0 || size > kLargestImage) {
    return std::nullopt;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  file.seekg(0);
  if (!file.read(bytes.data(), size)) {
    return std::nullopt;
  }
  return bytes;
}

// A library image as the file holds it: its headers checked, addresses in
// the image (RVAs) translated to places in the file.
class ImageFile {
 public:
  explicit ImageFile(std::string bytes) : bytes_(std::move(bytes)) {}

  // False when the headers are not those of a whole image.
  bool Parse() {
    IMAGE_DOS_HEADER dos;
    if (!Read(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0) {
      return false;
    }
    const size_t headers = static_cast<size_t>(dos.e_lfanew);
    DWORD signature = 0;
    IMAGE_FILE_HEADER file;
    if (!Read(headers, signature) || signature != IMAGE_NT_SIGNATURE || !Read(headers + 4, file)) {
      return false;
    }
    const size_t optional = headers + 4 + sizeof(IMAGE_FILE_HEADER);
    WORD magic = 0;
    if (!Read(optional, magic)) {
      return false;
    }
    if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
      IMAGE_OPTIONAL_HEADER64 header;
      if (!Read(optional, header) || header.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT) {
        return false;
      }
      exports_ = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
      imports_ = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    } else if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
      IMAGE_OPTIONAL_HEADER32 header;
      if (!Read(optional, header) || header.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT) {
        return false;
      }
      exports_ = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
      imports_ = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    } else {
      return false;
    }
    const size_t sectionTable = optional + file.SizeOfOptionalHeader;
    for (WORD index = 0; index < file.NumberOfSections; ++index) {
      IMAGE_SECTION_HEADER section;
      if (!Read(sectionTable + index * sizeof(IMAGE_SECTION_HEADER), section)) {
        return false;
      }
      // A section whose data lies beyond the end: the file was cut short.
      if (static_cast<uint64_t>(section.PointerToRawData) + section.SizeOfRawData > bytes_.size()) {
        return false;
      }
      sections_.push_back(section);
    }
    return true;
  }

  // The names in the import directory; nothing when it leads outside the
  // file.
  std::optional<std::vector<std::wstring>> Imports() const {
    std::vector<std::wstring> names;
    if (imports_.VirtualAddress == 0) {
      return names;
    }
    std::optional<size_t> place = Offset(imports_.VirtualAddress);
    for (; place; *place += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      IMAGE_IMPORT_DESCRIPTOR entry;
      if (!Read(*place, entry)) {
        return std::nullopt;
      }
      if (entry.Name == 0) {
        return names;
      }
      const std::optional<std::string> name = Text(entry.Name);
      if (!name) {
        return std::nullopt;
      }
      names.push_back(WideFromUtf8(*name));
    }
    return std::nullopt;
  }

  // The names that the export directory lists; nothing when it leads
  // outside the file.
  std::optional<std::vector<std::string>> Exports() const {
    std::vector<std::string> names;
    if (exports_.VirtualAddress == 0) {
      return names;
    }
    const std::optional<size_t> place = Offset(exports_.VirtualAddress);
    IMAGE_EXPORT_DIRECTORY directory;
    if (!place || !Read(*place, directory)) {
      return std::nullopt;
    }
    const std::optional<size_t> table = Offset(directory.AddressOfNames);
    if (directory.NumberOfNames > 0 && !table) {
      return std::nullopt;
    }
    for (DWORD index = 0; index < directory.NumberOfNames; ++index) {
      DWORD rva = 0;
      if (!Read(*table + index * sizeof(DWORD), rva)) {
        return std::nullopt;
      }
      std::optional<std::string> name = Text(rva);
      if (!name) {
        return std::nullopt;
      }
      names.push_back(std::move(*name));
    }
    return names;
  }

 private:
  template <typename T>
  bool Read(size_t offset, T& value) const {
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) {
      return false;
    }
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return true;
  }

  std::optional<std::string> Text(DWORD rva) const {
    const std::optional<size_t> start = Offset(rva);
    const size_t end = start ? bytes_.find('\0', *start) : std::string::npos;
    if (end == std::string::npos) {
      return std::nullopt;
    }
    return bytes_.substr(*start, end - *start);
  }

  std::optional<size_t> Offset(DWORD rva) const {
    for (const IMAGE_SECTION_HEADER& section : sections_) {
      const DWORD size = std::max(section.Misc.VirtualSize, section.SizeOfRawData);
      if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size) {
        const DWORD within = rva - section.VirtualAddress;
        if (within >= section.SizeOfRawData) {
          return std::nullopt;
        }
        return static_cast<size_t>(section.PointerToRawData) + within;
      }
    }
    return std::nullopt;
  }

  std::string bytes_;
  IMAGE_DATA_DIRECTORY exports_{};
  IMAGE_DATA_DIRECTORY imports_{};
  std::vector<IMAGE_SECTION_HEADER> sections_;
};

// Windows maps these names to libraries of its own (API sets); no file of
// that name need exist.
bool IsApiSet(const std::wstring& name) {
  const std::wstring lower = Lower(name);
  return lower.rfind(L"api-ms-", 0) == 0 || lower.rfind(L"ext-ms-", 0) == 0;
}

// Whether the system finds the library where the loader looks for one that
// is not beside the library that needs it: the system's folders and PATH.
bool SystemHasLibrary(const std::wstring& name) {
  std::wstring folders;
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length > 0 && length < MAX_PATH) folders += std::wstring(folder, length) + L";";
  length = GetWindowsDirectoryW(folder, MAX_PATH);
  if (length > 0 && length < MAX_PATH) folders += std::wstring(folder, length) + L";";
  const DWORD pathLength = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (pathLength > 0) {
    std::wstring path(pathLength, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), pathLength));
    folders += path;
  }
  wchar_t found[MAX_PATH];
  return SearchPathW(folders.c_str(), name.c_str(), nullptr, MAX_PATH, found, nullptr) > 0;
}

// Whether the lines on standard error reach a console: one is attached and
// the run-time library's standard error leads somewhere. A program attached
// to its parent's console only after it started may have none.
bool ConsoleShowsStandardError() {
  if (start_failure_seams::consoleWindow() == nullptr) {
    return false;
  }
  const intptr_t handle = _get_osfhandle(_fileno(stderr));
  return handle != -1 && handle != -2;
}

// The image of a library file, read and checked; nothing when the file is
// missing or no whole image.
std::optional<ImageFile> ReadImage(const std::wstring& path) {
  std::optional<std::string> bytes = ReadFile(path);
  if (!bytes) {
    return std::nullopt;
  }
  ImageFile image(std::move(*bytes));
  if (!image.Parse()) {
    return std::nullopt;
  }
  return image;
}

}  // namespace

std::wstring ExecutableFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return L".";
    }
    if (length < path.size()) {
      return FolderOf(std::wstring(path.data(), length));
    }
    path.resize(path.size() * 2);
  }
}

std::wstring SystemMessage(DWORD error, const std::wstring& file) {
  wchar_t* buffer = nullptr;
  // The inserts are filled here: with the flag the system leaves them as
  // they are, without it it would read arguments that were never given.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
  LocalFree(buffer);
  std::wstring filled;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == L'%' && at + 1 < text.size() && std::iswdigit(text[at + 1])) {
      size_t end = at + 1;
      while (end < text.size() && std::iswdigit(text[end])) ++end;
      // Only the first insert names anything the loader knows: the file.
      filled += text.compare(at, end - at, L"%1") == 0 ? file : L"?";
      at = end - 1;
    } else {
      filled += text[at];
    }
  }
  while (!filled.empty() &&
         (filled.back() == L'\n' || filled.back() == L'\r' || filled.back() == L' ' || filled.back() == L'.')) {
    filled.pop_back();
  }
  return L"error " + std::to_wstring(error) + (filled.empty() ? L"" : L": " + filled);
}

std::optional<std::vector<std::wstring>> ImportedLibraries(const std::wstring& path) {
  const std::optional<ImageFile> image = ReadImage(path);
  return image ? image->Imports() : std::nullopt;
}

std::optional<LibraryFault> FindLibraryFault(const std::wstring& path) {
  const std::wstring folder = FolderOf(path);
  // Breadth first: the fault nearest the library is the one named.
  std::deque<std::pair<std::wstring, std::wstring>> pending{{FileName(path), L""}};
  std::set<std::wstring> seen{Lower(FileName(path))};
  while (!pending.empty()) {
    const auto [name, neededBy] = pending.front();
    pending.pop_front();
    const std::wstring beside = folder + L"\\" + name;
    if (!IsFile(beside)) {
      if (neededBy.empty() || !SystemHasLibrary(name)) {
        return LibraryFault{name, neededBy, true};
      }
      continue;
    }
    const std::optional<std::vector<std::wstring>> imports = ImportedLibraries(beside);
    if (!imports) {
      return LibraryFault{name, neededBy, false};
    }
    for (const std::wstring& imported : *imports) {
      if (!IsApiSet(imported) && seen.insert(Lower(imported)).second) {
        pending.emplace_back(imported, name);
      }
    }
  }
  return std::nullopt;
}

bool LoadEngineLibrary(const std::wstring& fileName) {
  const std::wstring path = ExecutableFolder() + L"\\" + fileName;
  const std::wstring folder = FolderOf(path);
  // The altered search path finds the libraries it needs beside it too.
  if (LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) != nullptr) {
    return true;
  }
  const std::wstring cause = SystemMessage(GetLastError(), FileName(path));
  const std::optional<LibraryFault> fault = FindLibraryFault(path);
  std::wstring reason;
  if (fault && fault->missing) {
    reason = L"the library " + fault->library +
             (fault->neededBy.empty() ? L"" : L", which " + fault->neededBy + L" needs,") + L" is missing from " +
             folder + L" (" + cause + L").";
  } else if (fault) {
    reason = L"the library " + fault->library + L" in " + folder + L" is damaged (" + cause + L").";
  } else {
    reason = FileName(path) + L" in " + folder + L" could not be loaded (" + cause +
             L"). The file, or a library beside it that it needs, is missing or damaged.";
  }
  ReportStartFailure(kCannotStart + reason);
  return false;
}

std::wstring DescribeWindowFailure(const AppBundle& bundle, const std::string& engineReason) {
  const std::wstring folder = ExecutableFolder();
  const std::wstring library = folder + L"\\" + bundle.appLibraryPath;
  if (!IsFile(library)) {
    return kCannotStart + (L"the file " + bundle.appLibraryPath + L" is missing from " + folder + L".");
  }
  const std::optional<ImageFile> image = ReadImage(library);
  const auto exports = image ? image->Exports() : std::nullopt;
  if (!image || !image->Imports() || !exports) {
    return kCannotStart + (L"the file " + bundle.appLibraryPath + L" in " + folder + L" is damaged.");
  }
  const std::string entry = bundle.entryRoutine.empty() ? SQ_APP_DEFAULT_ENTRY : bundle.entryRoutine;
  if (std::find(exports->begin(), exports->end(), entry) == exports->end()) {
    return kCannotStart + (L"the file " + bundle.appLibraryPath + L" in " + folder +
                           L" is damaged or is not Skyquill's application library.");
  }
  if (!engineReason.empty()) {
    return kCannotStart + WideFromUtf8(engineReason) + L". The installation in " + folder + L" is incomplete.";
  }
  return kCannotStart + (L"its window could not be made (Failed to create view controller.). The installation in " +
                         folder + L" may be incomplete.");
}

void ReportStartFailure(const std::wstring& reason) {
  std::cerr << Utf8FromWide(reason.c_str()) << std::endl;
  if (ConsoleShowsStandardError()) {
    return;
  }
  const std::wstring text = reason + kWhatToDo;
  start_failure_seams::messageBox(nullptr, text.c_str(), kBoxTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
