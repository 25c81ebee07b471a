// Every file the program keeps, on Windows, with what can lie at its name
// there: nothing is read from it, nothing is written through it, and what
// the program writes next is a file it will read again.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "kept_placement_file.h"
#include "platform/own_files.h"
#include "platform/renderer_verdict.h"

namespace {

namespace fs = std::filesystem;
using skyquill::host::KeptPlacement;
namespace platform = skyquill::platform;

// A file that is missing or cannot be opened reads as an empty string, because the failed stream
// gives its end at once. The cases that have no `elsewhere` file rely on this.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Asks about the name itself: for a symbolic link these are the link's attributes, not its
// target's. A missing name gives INVALID_FILE_ATTRIBUTES, which has every bit set, so a test for
// one bit must rule it out first, as IsFolder does.
DWORD Attributes(const fs::path& path) { return GetFileAttributesW(path.c_str()); }
bool IsFolder(const fs::path& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// One kept file and how to exercise it. `read` is true only if the record in `valid` comes back,
// `write` stores a different record, and `holdsNew` is true only if that second record comes back.
struct KeptFile {
  const char* name;
  std::wstring fileName;
  std::string valid;
  std::size_t largest;
  std::function<bool(const fs::path&)> read;
  std::function<bool(const fs::path&)> write;
  std::function<bool(const fs::path&)> holdsNew;
};

// The two placements differ in every field, so a read that gives one can never pass for the other.
const KeptPlacement kOld{{10, 20, 800, 600}, 96, false};
const KeptPlacement kNew{{30, 40, 900, 700}, 144, true};
const std::string kKey = "qt 6.4.2 1234:5678";

std::vector<KeptFile> KeptFiles() {
  return {
      {"Placement", L"window.json", skyquill::host::FormatKeptPlacement(kOld), skyquill::host::kLargestPlacementRecord,
       [](const fs::path& path) { return skyquill::host::ReadKeptPlacementFile(path) == kOld; },
       [](const fs::path& path) { return skyquill::host::WriteKeptPlacementFile(path, kNew); },
       [](const fs::path& path) { return skyquill::host::ReadKeptPlacementFile(path) == kNew; }},
      {"RendererVerdict", L"direct3d11-fault", kKey + "\nno Direct3D 11 device\n", platform::kLargestRendererVerdict,
       [](const fs::path& path) { return platform::readRendererVerdict(path, kKey) == "no Direct3D 11 device"; },
       [](const fs::path& path) { return platform::writeRendererVerdict(path, kKey, "its shaders do not compile"); },
       [](const fs::path& path) { return platform::readRendererVerdict(path, kKey) == "its shaders do not compile"; }},
  };
}

// The paths of one case. `file` and `legacy` lie in the program's own folder, `elsewhere` one
// level above it.
struct Place {
  fs::path file;
  fs::path elsewhere;  // a file of the user's beside the folder
  fs::path legacy;     // the name an earlier writer used for its temporary
};

// One thing that can lie at a kept file's name and what must come of it. `taken` and `written` are
// the expected results of `read` and `write`.
struct HostileKind {
  const char* name;
  std::function<bool(const Place&, const KeptFile&)> plant;  // false: cannot be made here
  bool taken;                                                // the program reads the good record through it
  bool written;                                              // the next write replaces it
  bool atLegacy;                                             // planted at the old temporary's name, beside a good file
};

const std::string kNotes = "26 bytes of a pilot's notes";

std::vector<HostileKind> HostileKinds() {
  return {
      {"SymlinkToAGoodCopy",
       [](const Place& at, const KeptFile& file) {
         // The target holds a valid record, so a read that gives nothing can only be due to the
         // link, not to the content.
         WriteBytes(at.elsewhere, file.valid);
         return CreateSymbolicLinkW(at.file.c_str(), at.elsewhere.c_str(),
                                    SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
       },
       false, true, false},
      {"HardLinkToTheUsersFile",
       [](const Place& at, const KeptFile& file) {
         // Both names are now one file. Reading it is accepted, but a write in place would change
         // the user's file too, so the write has to put a new file at the name.
         WriteBytes(at.elsewhere, file.valid);
         return CreateHardLinkW(at.file.c_str(), at.elsewhere.c_str(), nullptr) != 0;
       },
       true, true, false},
      {"EmptyFolder", [](const Place& at, const KeptFile&) { return CreateDirectoryW(at.file.c_str(), nullptr) != 0; },
       false, true, false},
      {"FolderOfTheUsersFiles",
       [](const Place& at, const KeptFile&) {
         // The only kind that the write must refuse: replacing this folder would delete the user's
         // notes. The empty folder above loses nothing and gives way.
         if (!CreateDirectoryW(at.file.c_str(), nullptr)) return false;
         WriteBytes(at.file / L"notes.txt", kNotes);
         return true;
       },
       false, false, false},
      {"Huge",
       [](const Place& at, const KeptFile& file) {
         // The size is the limit plus the length of the valid record, so it is over the limit
         // whatever that record's length.
         WriteBytes(at.file, file.valid + std::string(file.largest, ' '));
         return true;
       },
       false, true, false},
      {"Truncated",
       [](const Place& at, const KeptFile& file) {
         // Cuts into the last word of the verdict: "no Direct3D 11 device" and its newline become
         // "no Direct3D 11 devi". Whether the reader refuses that or returns it, it does not equal
         // the expected text and `read` is false.
         WriteBytes(at.file, file.valid.substr(0, file.valid.size() - 3));
         return true;
       },
       false, true, false},
      {"ReadOnly",
       [](const Place& at, const KeptFile& file) {
         WriteBytes(at.file, file.valid);
         return SetFileAttributesW(at.file.c_str(), FILE_ATTRIBUTE_READONLY) != 0;
       },
       true, true, false},
      {"HardLinkAtTheOldTemporary",
       [](const Place& at, const KeptFile&) {
         // A writer that still used this name for its temporary would write through the link into
         // the notes, which the comparison of `elsewhere` before and after would show.
         WriteBytes(at.elsewhere, kNotes);
         return CreateHardLinkW(at.legacy.c_str(), at.elsewhere.c_str(), nullptr) != 0;
       },
       true, true, true},
      {"FolderAtTheOldTemporary",
       [](const Place& at, const KeptFile&) { return CreateDirectoryW(at.legacy.c_str(), nullptr) != 0; }, true, true,
       true},
      {"ReadOnlyFileAtTheOldTemporary",
       [](const Place& at, const KeptFile&) {
         WriteBytes(at.legacy, kNotes);
         return SetFileAttributesW(at.legacy.c_str(), FILE_ATTRIBUTE_READONLY) != 0;
       },
       true, true, true},
  };
}

// Looks at the name without following a link, so a link whose target is gone is still found and
// removed. The attributes are reset first because Windows does not delete a file marked read-only
// by default.
void RemoveAll(const fs::path& path) {
  std::error_code error;
  for (const fs::path& each : {path}) {
    if (fs::exists(fs::symlink_status(each, error))) {
      SetFileAttributesW(each.c_str(), FILE_ATTRIBUTE_NORMAL);
      fs::remove_all(each, error);
    }
  }
}

// Two files against ten kinds make twenty cases. Each plants its obstacle, reads, writes, and then
// looks at what is left at the name, at the user's file and at the temporaries.
TEST(WindowsOwnFiles, EveryHostileKindAgainstEveryFile) {
  wchar_t temporary[MAX_PATH];
  GetTempPathW(MAX_PATH, temporary);
  const fs::path root = fs::path(temporary) / L"skyquill-own-files-test";
  for (const KeptFile& file : KeptFiles()) {
    for (const HostileKind& kind : HostileKinds()) {
      SCOPED_TRACE(std::string(file.name) + " with " + kind.name);
      // A folder of each case's own: nothing of the one before is in the way.
      const fs::path place = root / (std::string(file.name) + "-" + kind.name);
      // Clears what a run that stopped at a failed assertion may have left, since the removal at
      // the end is not reached then.
      RemoveAll(place);
      const fs::path folder = place / L"skyquill";
      // Nothing else here makes `place`, so this call has to create the missing parents as well.
      // `elsewhere` is written there later.
      ASSERT_TRUE(platform::makeOwnFolder(folder));
      const Place at{folder / file.fileName, place / L"elsewhere", folder / (file.fileName + L".new")};
      // These kinds plant nothing at the file's own name, yet expect a good record to be read from
      // it.
      if (kind.atLegacy) WriteBytes(at.file, file.valid);
      // A kind the system does not let this account make, such as a symbolic link without the
      // right to create one, is reported and passed over, not failed.
      if (!kind.plant(at, file)) {
        std::printf("%s with %s: cannot be made here (error %lu)\n", file.name, kind.name, GetLastError());
        continue;
      }
      const std::string elsewhereBefore = ReadBytes(at.elsewhere);
      const DWORD legacyBefore = Attributes(at.legacy);

      // The read must come first: a successful write replaces what was planted.
      EXPECT_EQ(file.read(at.file), kind.taken);
      EXPECT_EQ(file.write(at.file), kind.written);
      EXPECT_EQ(ReadBytes(at.elsewhere), elsewhereBefore) << "written through to the user's other file";
      if (kind.atLegacy) EXPECT_EQ(Attributes(at.legacy), legacyBefore) << "the old temporary's name was used";
      if (kind.written) {
        EXPECT_TRUE(file.holdsNew(at.file)) << "the next start reads what was written";
        // A plain file must lie there now, neither folder nor link. A missing file fails too, as
        // INVALID_FILE_ATTRIBUTES has both bits set.
        EXPECT_EQ(Attributes(at.file) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT), 0u);
      } else {
        // Reached only by FolderOfTheUsersFiles, the one kind with `written` false.
        EXPECT_TRUE(IsFolder(at.file));
        EXPECT_EQ(ReadBytes(at.file / L"notes.txt"), kNotes);
      }
      // Checked after refused writes as well as successful ones: a write that gives up must also
      // remove its temporary.
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::u8string name = entry.path().filename().u8string();
        EXPECT_FALSE(platform::isTemporaryOf(std::string(name.begin(), name.end()), fs::path(file.fileName).string()))
            << "a temporary was left behind";
      }
    }
  }
  RemoveAll(root);
}

// Temporaries of killed writes go once they are a minute old; anything else
// of a similar name stays, and so does a temporary with a second name.
TEST(WindowsOwnFiles, OnlyStaleTemporariesOfItsOwnNamingAreRemoved) {
  wchar_t temporary[MAX_PATH];
  GetTempPathW(MAX_PATH, temporary);
  const fs::path folder = fs::path(temporary) / L"skyquill-own-files-leftovers";
  RemoveAll(folder);
  ASSERT_TRUE(platform::makeOwnFolder(folder));
  // Makes a one-byte file and, if `stale`, sets its last write time ten minutes back, well past
  // the one-minute limit.
  const auto plant = [&](const std::wstring& name, bool stale) {
    WriteBytes(folder / name, "{");
    if (!stale) return;
    const HANDLE handle = CreateFileW((folder / name).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // A FILETIME counts 100-nanosecond ticks in two 32-bit halves. They are joined so that the
    // subtraction of 600 × 10,000,000 = 6,000,000,000 ticks can borrow from the upper half.
    ULARGE_INTEGER ticks{{now.dwLowDateTime, now.dwHighDateTime}};
    ticks.QuadPart -= 600ull * 10'000'000ull;
    const FILETIME old{ticks.LowPart, ticks.HighPart};
    SetFileTime(handle, nullptr, nullptr, &old);
    CloseHandle(handle);
  };
  plant(L"window.json.~skyquill-write-0123456789abcdef.tmp", true);   // goes
  plant(L"window.json.~skyquill-write-00000000000000aa.tmp", false);  // a write in progress
  plant(L"window.json.~skyquill-write-0123456789abcdeg.tmp", true);   // not hexadecimal
  plant(L"window.json.new", true);
  plant(L"kept-by-hand", true);
  // Shares the old time of `kept-by-hand` and has a well-formed temporary's name, so only its
  // second name can be what keeps it.
  ASSERT_TRUE(CreateHardLinkW((folder / L"window.json.~skyquill-write-1111111111111111.tmp").c_str(),
                              (folder / L"kept-by-hand").c_str(), nullptr));
  // The write itself does the clearing; nothing else is called between planting and listing.
  ASSERT_TRUE(skyquill::host::WriteKeptPlacementFile(folder / L"window.json", kNew));
  std::vector<std::wstring> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().wstring());
  // The directory gives its entries in no fixed order. Sorted by code unit, ".new" comes before
  // ".~" because 'n' is 0x6E and '~' is 0x7E.
  std::sort(names.begin(), names.end());
  // Five planted files, the hard link and the new window.json make seven names; one stale
  // temporary goes and six remain.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"kept-by-hand", L"window.json", L"window.json.new",
                                              L"window.json.~skyquill-write-00000000000000aa.tmp",
                                              L"window.json.~skyquill-write-0123456789abcdeg.tmp",
                                              L"window.json.~skyquill-write-1111111111111111.tmp"}));
  RemoveAll(folder);
}

}  // namespace
