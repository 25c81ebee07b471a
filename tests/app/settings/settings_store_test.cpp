/*
 * Exercises the settings store against a real folder on disk: what it loads, refuses, writes back,
 * prints on failure and cleans up. Most tests put bytes at the settings path, get the process-wide
 * store from SettingsStore::shared() or loadedStore(), change it and compare the file byte for
 * byte, so member order and compactness are part of the contract. The store, the two backend hooks
 * and the environment variables are shared by the whole process, so arrangements must come before
 * the load or write they are meant to affect. resetSharedForTesting() stands in for a new run by
 * dropping the store in memory. The last parts check folder lookup, stale temporaries and start-up
 * registration.
 */
#include "settings_test_support.h"

#include "platform/user_folders.h"

#include <QDateTime>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

#include <functional>

namespace skyquill::testing {
namespace {

// --- Files that load as an empty store -------------------------------------

struct EmptyLoadCase {
  const char* name;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
  // messages instead of dumping the object's bytes.
  friend void PrintTo(const EmptyLoadCase& c, std::ostream* out) { *out << c.name; }
  // An empty array is a different case from none: it makes a zero-length file, while none skips
  // writeFile altogether.
  std::optional<QByteArray> content;  // none: no file at all
};

class LoadsEmpty : public SettingsFolderTest, public ::testing::WithParamInterface<EmptyLoadCase> {};

// Checks three moments in turn: the load yields no values, the load has left the bytes alone, and
// the first write replaces the whole content instead of merging with it.
TEST_P(LoadsEmpty, AndTheFirstWriteLeavesOnlyTheRunsMembers) {
  if (GetParam().content) {
    writeFile(*GetParam().content);
  }
  SettingsStore& store = loadedStore();

  // The folder must exist after the load even in the NoFile case, where no writeFile call came
  // before.
  EXPECT_TRUE(QFileInfo(folder()).isDir());
  EXPECT_EQ(store.boolValue("isDarkMode"), std::nullopt);
  EXPECT_EQ(store.stringValue("simbrief_id"), std::nullopt);
  EXPECT_EQ(fileContent(), GetParam().content) << "loading must not write";

  EXPECT_TRUE(QCoro::waitFor(store.putBool("isDarkMode", true)));
  // The Array case holds the same key with false inside its array; neither that value nor the
  // array around it may survive here.
  EXPECT_EQ(fileContent(), QByteArray(R"({"sq.pref.isDarkMode":true})"));
}

// Apart from the absent and the zero-length file, these are valid JSON whose top level is not an
// object. A file of white space alone does not belong here: it fails the load, as the
// OnlyWhiteSpace case below shows.
INSTANTIATE_TEST_SUITE_P(Settings, LoadsEmpty,
                         ::testing::Values(EmptyLoadCase{"NoFile", std::nullopt},
                                           EmptyLoadCase{"EmptyFile", QByteArray()},
                                           EmptyLoadCase{"Array", R"([{"sq.pref.isDarkMode":false}])"},
                                           EmptyLoadCase{"Text", R"("sq.pref.isDarkMode")"},
                                           EmptyLoadCase{"Number", "7"}),
                         [](const auto& info) { return info.param.name; });

// --- Files that make every load fail and are never touched ----------------

struct FailedLoadCase {
  const char* name;
  friend void PrintTo(const FailedLoadCase& c, std::ostream* out) { *out << c.name; }
  QByteArray content;
};

class LoadFails : public SettingsFolderTest, public ::testing::WithParamInterface<FailedLoadCase> {};

// Failing is kept apart from loading empty because an empty store would overwrite the user's data
// at its next write. The unchanged file at the end shows that neither attempt repaired or replaced
// it.
TEST_P(LoadFails, OnEveryCallAndLeavesTheFileAsItWas) {
  writeFile(GetParam().content);
  // The second attempt shows that a failed load leaves no half-made store behind for the next
  // caller to receive.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    const TaskOutcome<SettingsStore*> outcome = outcomeOf(SettingsStore::shared());
    EXPECT_TRUE(outcome.error) << "attempt " << attempt;
    EXPECT_FALSE(outcome.value) << "attempt " << attempt;
  }
  EXPECT_EQ(fileContent(), GetParam().content);
}

// NullMember is valid JSON and its null sits under a name without the prefix, yet the whole file
// is refused. The UTF-8 cases cover a lead byte without its continuation (C3 28), an overlong form
// (C0 AF) and a surrogate (ED A0 80), and bad bytes in a value, in a name and after the object.
INSTANTIATE_TEST_SUITE_P(
    Settings, LoadFails,
    ::testing::Values(FailedLoadCase{"TruncatedJson", R"({"sq.pref.isDarkMode":tru)"},
                      FailedLoadCase{"TrailingComma", R"({"sq.pref.isDarkMode":true,})"},
                      FailedLoadCase{"OnlyWhiteSpace", " \n"},
                      FailedLoadCase{"NullMember", R"({"sq.pref.isDarkMode":true,"other":null})"},
                      FailedLoadCase{"BadUtf8InString", "{\"sq.pref.simbrief_id\":\"\xC3\x28\"}"},
                      FailedLoadCase{"OverlongUtf8InString", "{\"sq.pref.simbrief_id\":\"\xC0\xAF\"}"},
                      FailedLoadCase{"EncodedSurrogateInString", "{\"sq.pref.simbrief_id\":\"\xED\xA0\x80\"}"},
                      FailedLoadCase{"BadUtf8InName", "{\"\xFF\":true}"},
                      FailedLoadCase{"BadUtf8OutsideStrings", "{\"sq.pref.isDarkMode\":true}\xFE"}),
    [](const auto& info) { return info.param.name; });

// A folder in the file's place makes reading fail whatever rights the user has; permission bits
// would not stop a test run as root.
TEST_F(SettingsFolderTest, AFileThatCannotBeReadFailsTheLoad) {
  ASSERT_TRUE(QDir().mkpath(filePath()));  // a folder where the file should be
  const TaskOutcome<SettingsStore*> outcome = outcomeOf(SettingsStore::shared());
  EXPECT_TRUE(outcome.error);
}

// --- Reads and writes ------------------------------------------------------

TEST_F(SettingsFolderTest, MembersWithoutThePrefixAreHiddenAndWrittenBackUnchanged) {
  // The third name lacks the dot after "sq.pref", so matching on "sq.pref" alone would wrongly
  // expose it as simbrief_id. The nested list checks that values the store has no accessor for
  // here survive a rewrite.
  writeFile(R"({"theme":"sepia","sq.pref.isDarkMode":false,"sq.prefsimbrief_id":"X","list":[1,{"a":"b"}]})");
  SettingsStore& store = loadedStore();

  EXPECT_EQ(store.boolValue("isDarkMode"), false);
  EXPECT_EQ(store.stringValue("theme"), std::nullopt);
  EXPECT_EQ(store.stringValue("simbrief_id"), std::nullopt);

  EXPECT_TRUE(QCoro::waitFor(store.putBool("isDarkMode", true)));
  // Erasing the absent simbrief_id must not take the near-miss name with it.
  EXPECT_TRUE(QCoro::waitFor(store.erase("simbrief_id")));
  EXPECT_EQ(fileContent(),
            QByteArray(R"({"theme":"sepia","sq.pref.isDarkMode":true,"sq.prefsimbrief_id":"X","list":[1,{"a":"b"}]})"));
}

TEST_F(SettingsFolderTest, AValueOfAnotherKindIsATypeErrorUntilReplaced) {
  writeFile(R"({"sq.pref.isDarkMode":"yes","sq.pref.simbrief_id":true,"sq.pref.count":3})");
  SettingsStore& store = loadedStore();

  // A wrong kind throws instead of giving nullopt, so a caller can tell it from an absent key. The
  // number fails both accessors; neither converts.
  EXPECT_THROW(store.boolValue("isDarkMode"), SettingsTypeError);
  EXPECT_THROW(store.stringValue("simbrief_id"), SettingsTypeError);
  EXPECT_THROW(store.boolValue("count"), SettingsTypeError);
  EXPECT_THROW(store.stringValue("count"), SettingsTypeError);

  // Writing needs no readable old value: the bool takes the string's place in the file, and the
  // other mismatched members stay as they are.
  EXPECT_TRUE(QCoro::waitFor(store.putBool("isDarkMode", true)));
  EXPECT_EQ(store.boolValue("isDarkMode"), true);
  EXPECT_EQ(fileContent(), QByteArray(R"({"sq.pref.isDarkMode":true,"sq.pref.simbrief_id":true,"sq.pref.count":3})"));
}

TEST_F(SettingsFolderTest, EraseOfAnAbsentKeyStillRewritesTheFile) {
  // The extra spaces and the final newline are the evidence: they vanish only if the file is
  // really written again.
  writeFile("{ \"sq.pref.isDarkMode\" : true }\n");
  SettingsStore& store = loadedStore();

  EXPECT_TRUE(QCoro::waitFor(store.erase("simbrief_id")));
  EXPECT_EQ(fileContent(), QByteArray(R"({"sq.pref.isDarkMode":true})"));
}

TEST_F(SettingsFolderTest, NewKeysAreAppendedAndAKeyWrittenAfterItsRemovalCountsAsNew) {
  writeFile(R"({"sq.pref.isDarkMode":false,"other":1})");
  SettingsStore& store = loadedStore();

  EXPECT_TRUE(QCoro::waitFor(store.putString("simbrief_id", "123")));
  EXPECT_TRUE(QCoro::waitFor(store.putBool("extra", true)));
  EXPECT_EQ(fileContent(),
            QByteArray(R"({"sq.pref.isDarkMode":false,"other":1,"sq.pref.simbrief_id":"123","sq.pref.extra":true})"));

  // Erasing gives up the member's place. The file was isDarkMode, other, simbrief_id, extra; after
  // the erase and the new put isDarkMode comes last, while simbrief_id is replaced where it
  // stands.
  EXPECT_TRUE(QCoro::waitFor(store.erase("isDarkMode")));
  EXPECT_EQ(store.boolValue("isDarkMode"), std::nullopt);
  EXPECT_TRUE(QCoro::waitFor(store.putBool("isDarkMode", true)));
  EXPECT_TRUE(QCoro::waitFor(store.putString("simbrief_id", "456")));  // stays in place
  EXPECT_EQ(fileContent(),
            QByteArray(R"({"other":1,"sq.pref.simbrief_id":"456","sq.pref.extra":true,"sq.pref.isDarkMode":true})"));
}

TEST_F(SettingsFolderTest, NonAsciiTextIsWrittenAsPlainUtf8AndReadBackByTheNextRun) {
  // The text mixes a two-byte and a three-byte UTF-8 character with a quote and a backslash, so it
  // covers both plain output and escaping.
  const QString pilotId = QStringLiteral("Zürich ✈ \"7\\\"");
  EXPECT_TRUE(QCoro::waitFor(loadedStore().putString("simbrief_id", pilotId)));

  // Compact, no byte-order mark, no newline at the end; only JSON's own escapes.
  EXPECT_EQ(fileContent(), QByteArray("{\"sq.pref.simbrief_id\":\"Z\xC3\xBCrich \xE2\x9C\x88 \\\"7\\\\\\\"\"}"));
  // Hidden entries are listed too, so a temporary with a leading dot would also be noticed.
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"})
      << "no temporary file is left behind";

  // Without the reset the value would come from memory, and the read-back would prove nothing
  // about the file.
  SettingsStore::resetSharedForTesting();
  EXPECT_EQ(loadedStore().stringValue("simbrief_id"), pilotId);
}

TEST_F(SettingsFolderTest, AWriteCreatesTheFoldersThatAreMissing) {
  SettingsStore& store = loadedStore();
  // The write looks the folder up again: now below folders that are not there.
  const QString deeperConfigHome = QDir(folder()).filePath("gone/again");
  // Changed after the load on purpose: the store must not keep the folder it was loaded from, and
  // neither "gone" nor "again" exists yet.
  qputenv("XDG_CONFIG_HOME", deeperConfigHome.toUtf8());

  EXPECT_TRUE(QCoro::waitFor(store.putBool("isDarkMode", false)));
  QFile file(QDir(deeperConfigHome).filePath("settings_test/settings.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray(R"({"sq.pref.isDarkMode":false})"));
}

// --- One load at a time ----------------------------------------------------

// Counts the loads (each asks for the folder once) and the writes.
class CountingFolderTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    // The base set-up runs first so that the counting finder is the last one installed. The lambda
    // keeps a pointer to this fixture, so it must not be called once the test object is gone.
    SettingsFolderTest::SetUp();
    setSettingsFolderFinder([this] {
      ++folderLookups_;
      return platformSettingsFolder();
    });
  }
  // Not cleared by resetSharedForTesting(), so a reload within one test takes it from 1 to 2.
  int folderLookups_ = 0;
};

TEST_F(CountingFolderTest, CallersDuringALoadShareItAndLaterCallersGetTheLoadedStore) {
  writeFile(R"({"sq.pref.isDarkMode":true})");
  // All three calls are made before any is waited for, so the second and third arrive while the
  // first load is still under way.
  QCoro::Task<TaskOutcome<SettingsStore*>> first = settle(SettingsStore::shared());
  QCoro::Task<TaskOutcome<SettingsStore*>> second = settle(SettingsStore::shared());
  QCoro::Task<TaskOutcome<SettingsStore*>> third = settle(SettingsStore::shared());
  // If the load finished here already, the other two would be getting a finished store and the
  // sharing would go untested.
  EXPECT_FALSE(first.isReady()) << "the load should not finish inside the caller's step";

  SettingsStore* store = *QCoro::waitFor(first).value;
  EXPECT_EQ(QCoro::waitFor(second).value, store);
  EXPECT_EQ(QCoro::waitFor(third).value, store);
  EXPECT_EQ(folderLookups_, 1);

  // A call after the load returns the same object without another folder lookup, so the count
  // stays at 1.
  EXPECT_EQ(&loadedStore(), store);
  EXPECT_EQ(folderLookups_, 1);
  EXPECT_EQ(store->boolValue("isDarkMode"), true);
}

TEST_F(CountingFolderTest, AFailedLoadReachesEveryWaiterAndTheNextCallLoadsAgain) {
  // The object breaks off after the colon, so the one shared load fails and both waiters must
  // receive its error.
  writeFile(R"({"sq.pref.isDarkMode":)");
  QCoro::Task<TaskOutcome<SettingsStore*>> first = settle(SettingsStore::shared());
  QCoro::Task<TaskOutcome<SettingsStore*>> second = settle(SettingsStore::shared());
  EXPECT_TRUE(QCoro::waitFor(first).error);
  EXPECT_TRUE(QCoro::waitFor(second).error);
  EXPECT_EQ(folderLookups_, 1);

  // A failure is not remembered: once the file is repaired, the next call does a second lookup and
  // succeeds.
  writeFile(R"({"sq.pref.isDarkMode":true})");
  EXPECT_EQ(loadedStore().boolValue("isDarkMode"), true);
  EXPECT_EQ(folderLookups_, 2);
}

// The start loads the store at once: every later caller gets that store,
// read once. While a load runs in the background nothing loads beside it.
TEST_F(CountingFolderTest, AStoreLoadedAtOnceIsTheOneEveryLaterCallerGets) {
  writeFile(R"({"sq.pref.isDarkMode":true})");
  QCoro::Task<TaskOutcome<SettingsStore*>> running = settle(SettingsStore::shared());
  // sharedNow() neither waits nor starts its own load while one is running; callers must be ready
  // for null. Two loads could end in two stores that overwrite each other's changes.
  EXPECT_EQ(SettingsStore::sharedNow(), nullptr) << "a second load beside the running one";
  SettingsStore* loaded = *QCoro::waitFor(running).value;
  // With the load finished, sharedNow() hands out the existing store, and the lookup count below
  // stays at 1.
  EXPECT_EQ(SettingsStore::sharedNow(), loaded);
  EXPECT_EQ(folderLookups_, 1);

  SettingsStore::resetSharedForTesting();
  // With no store and no load running, sharedNow() loads on the spot. The asynchronous call after
  // it must find this store, which is why the total is 2 lookups and not 3.
  SettingsStore* now = SettingsStore::sharedNow();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->boolValue("isDarkMode"), true);
  EXPECT_EQ(*QCoro::waitFor(settle(SettingsStore::shared())).value, now);
  EXPECT_EQ(folderLookups_, 2);
}

// --- Backends missing or failing -------------------------------------------

struct BackendCase {
  const char* name;
  friend void PrintTo(const BackendCase& c, std::ostream* out) { *out << c.name; }
  // Run after the file is written and before the load, because the load is what consults the
  // hooks.
  std::function<void()> arrange;
  // True where the finder works but reports that there is no folder; a missing or throwing backend
  // is an error instead.
  bool loads;
};

class WithBackends : public SettingsFolderTest, public ::testing::WithParamInterface<BackendCase> {};

TEST_P(WithBackends, TheLoadFailsOrLoadsEmpty) {
  writeFile(R"({"sq.pref.isDarkMode":true})");
  GetParam().arrange();
  const TaskOutcome<SettingsStore*> outcome = outcomeOf(SettingsStore::shared());
  if (GetParam().loads) {
    ASSERT_TRUE(outcome.value);
    // The file on disk says true, so nullopt shows that the store came up empty without reading
    // it.
    EXPECT_EQ((*outcome.value)->boolValue("isDarkMode"), std::nullopt);
  } else {
    EXPECT_TRUE(outcome.error);
  }
}

// An empty function passed to a setter means that no backend is registered.
INSTANTIATE_TEST_SUITE_P(
    Settings, WithBackends,
    ::testing::Values(
        BackendCase{"NoFolderBackend", [] { setSettingsFolderFinder({}); }, false},
        BackendCase{"NoFileBackend", [] { setSettingsBackendFactory({}); }, false},
        BackendCase{
            "FolderLookupThrows",
            [] { setSettingsFolderFinder([]() -> std::optional<QString> { throw std::runtime_error("E_FAIL"); }); },
            false},
        BackendCase{"NoFolder", [] { setSettingsFolderFinder([] { return std::optional<QString>(); }); }, true}),
    [](const auto& info) { return info.param.name; });

// --- Writes that can't reach the disk --------------------------------------

struct WriteFailureCase {
  const char* name;
  friend void PrintTo(const WriteFailureCase& c, std::ostream* out) { *out << c.name; }
  // Called after a successful load, so the failure belongs to the write alone.
  std::function<void(const QString& folder)> breakFolder;
  std::string printed;  // the whole line, or its start when it ends in ": "
};

class WriteFails : public SettingsFolderTest, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFails, PrintsItsLineAndKeepsTheValueForTheRun) {
  SettingsStore& store = loadedStore();
  // The store is already loaded and has to notice the broken folder by itself during the write.
  GetParam().breakFolder(folder());

  // Capturing starts after the load and the breaking, so the text holds what the write prints.
  StdoutCapture capture;
  const bool written = QCoro::waitFor(store.putBool("isDarkMode", true));
  const std::string printed = capture.text();

  EXPECT_FALSE(written);
  // A failed write does not roll back: the choice holds in memory for the rest of the run although
  // the call returned false.
  EXPECT_EQ(store.boolValue("isDarkMode"), true);
  // Cases ending in ": " are followed by a reason from the system, whose wording varies, so just
  // the start is compared.
  if (GetParam().printed.ends_with(": ")) {
    EXPECT_TRUE(printed.starts_with(GetParam().printed)) << printed;
    // The first newline must be the last character. With no output both sides would equal npos, so
    // the check of the start has to stand beside it.
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line: " << printed;
  } else {
    EXPECT_EQ(printed, GetParam().printed);
  }
}

// NoFolder and NoFolderBackend print the same line here, although at load time the first gives an
// empty store and the second an error.
INSTANTIATE_TEST_SUITE_P(
    Settings, WriteFails,
    ::testing::Values(WriteFailureCase{"NoFolder",
                                       [](const QString&) {
                                         setSettingsFolderFinder([] { return std::optional<QString>(); });
                                       },
                                       "Unable to determine where to write preferences.\n"},
                      WriteFailureCase{"NoFolderBackend", [](const QString&) { setSettingsFolderFinder({}); },
                                       "Unable to determine where to write preferences.\n"},
                      WriteFailureCase{"FolderLookupThrows",
                                       [](const QString&) {
                                         setSettingsFolderFinder([]() -> std::optional<QString> {
                                           throw std::runtime_error("E_INVALIDARG");
                                         });
                                       },
                                       "Error saving preferences to disk: E_INVALIDARG\n"},
                      WriteFailureCase{"FolderIsARegularFile",
                                       [](const QString& folder) {
                                         // With a regular file under the folder's name, the folder
                                         // cannot be created again. A failing ASSERT in this
                                         // lambda leaves the lambda only; the test body goes on.
                                         ASSERT_TRUE(QDir(folder).removeRecursively());
                                         QFile blocker(folder);
                                         ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
                                       },
                                       "Error saving preferences to disk: "},
                      WriteFailureCase{"FileIsAFolder",
                                       [](const QString& folder) { ASSERT_TRUE(QDir(folder).mkpath("settings.json")); },
                                       "Error saving preferences to disk: "}),
    [](const auto& info) { return info.param.name; });

// --- Where the folder is ----------------------------------------------------

struct FolderCase {
  const char* name;
  std::optional<QByteArray> configHome;  // none: unset; "@" stands for the temporary folder
  const char* expected;                  // below the temporary folder
  friend void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }
};

class PlatformFolder : public ::testing::TestWithParam<FolderCase> {};

// Calls the platform lookup directly, without a store, with HOME and XDG_CONFIG_HOME pointed into
// a temporary folder, and also expects the lookup to create the folder it names.
TEST_P(PlatformFolder, IsTheConfigHomeJoinedWithTheProgramNameAndIsMade) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // None records that the variable was unset, which differs from set but empty; restoring has to
  // keep that difference.
  const std::optional<QByteArray> savedHome =
      qEnvironmentVariableIsSet("HOME") ? std::optional(qgetenv("HOME")) : std::nullopt;
  const std::optional<QByteArray> savedConfigHome =
      qEnvironmentVariableIsSet("XDG_CONFIG_HOME") ? std::optional(qgetenv("XDG_CONFIG_HOME")) : std::nullopt;
  const auto setOrUnset = [](const char* name, const std::optional<QByteArray>& value) {
    value ? qputenv(name, *value) : qunsetenv(name);
  };

  // From here until both variables are restored there is no ASSERT: a failing one would return
  // early and leave the changed environment to later tests.
  qputenv("HOME", root.filePath("home").toUtf8());
  if (GetParam().configHome) {
    // replace() edits in place and the parameter is const, hence the copy. "@/cfg" becomes the
    // temporary folder's path followed by "/cfg".
    setOrUnset("XDG_CONFIG_HOME", QByteArray(*GetParam().configHome).replace("@", root.path().toUtf8()));
  } else {
    qunsetenv("XDG_CONFIG_HOME");
  }
  const std::optional<QString> found = platformSettingsFolder();
  setOrUnset("HOME", savedHome);
  setOrUnset("XDG_CONFIG_HOME", savedConfigHome);

  const QString expected = root.filePath(QString::fromUtf8(GetParam().expected));
  EXPECT_EQ(found, expected);
  EXPECT_TRUE(QFileInfo(expected).isDir());
}

// An empty or relative XDG_CONFIG_HOME counts as unset, as the XDG base directory rules ask, so
// both fall back to .config below HOME.
INSTANTIATE_TEST_SUITE_P(Settings, PlatformFolder,
                         ::testing::Values(FolderCase{"ConfigHomeSet", "@/cfg", "cfg/settings_test"},
                                           FolderCase{"ConfigHomeUnset", std::nullopt, "home/.config/settings_test"},
                                           FolderCase{"ConfigHomeEmpty", "", "home/.config/settings_test"},
                                           FolderCase{"ConfigHomeRelative", "relative/cfg",
                                                      "home/.config/settings_test"}),
                         [](const auto& info) { return info.param.name; });

TEST(SettingsHomeFolder, WithoutHomeInTheEnvironmentComesFromThePasswordDatabase) {
  const std::optional<QByteArray> savedHome =
      qEnvironmentVariableIsSet("HOME") ? std::optional(qgetenv("HOME")) : std::nullopt;
  const passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  // Copied at once, because getpwuid() returns static storage that a later call, perhaps inside
  // homeFolder(), may overwrite.
  const std::filesystem::path fromDatabase(entry->pw_dir);

  // Unset, empty and relative HOME must all lead to the password database; the absolute one below
  // is taken as it is.
  for (const std::optional<QByteArray>& home :
       {std::optional<QByteArray>(), std::optional<QByteArray>(""), std::optional<QByteArray>("relative/home")}) {
    home ? qputenv("HOME", *home) : qunsetenv("HOME");
    EXPECT_EQ(platform::homeFolder(), fromDatabase) << "HOME=" << home.value_or("(unset)").constData();
  }
  qputenv("HOME", "/somewhere/else");
  EXPECT_EQ(platform::homeFolder(), std::filesystem::path("/somewhere/else"));
  savedHome ? qputenv("HOME", *savedHome) : qunsetenv("HOME");
}

// --- What killed writes leave behind ----------------------------------------

class Leftovers : public SettingsFolderTest {
 protected:
  // Opening with WriteOnly truncates, so planting a name again replaces the file and can give it a
  // new age.
  void plant(const QString& name, bool stale) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile file(QDir(folder()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"sq.pref.isDarkMode":tr)");
    // Bytes still buffered would be written at close and set the modification time back to now,
    // undoing the ageing below.
    ASSERT_TRUE(file.flush());
    if (stale) {
      // Ten minutes old is stale for the store; a file planted without this step counts as a write
      // still in progress.
      ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
    }
  }
  // The folder's entries, sorted, one a line.
  std::string names() const {
    QStringList found = QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    found.sort();
    return found.join(u'\n').toStdString();
  }
  // Sorts the same way as names(), so expected lists can be given in any order.
  static std::string lines(QStringList names) {
    names.sort();
    return names.join(u'\n').toStdString();
  }
};

TEST_F(Leftovers, OnlyTheStoresOwnStaleTemporariesGoAtTheLoadAndAtEveryWrite) {
  const QString ours = "settings.json.~skyquill-write-0123456789abcdef.tmp";
  const QString oursToo = "settings.json.~skyquill-write-fedcba9876543210.tmp";
  const QString young = "settings.json.~skyquill-write-00000000000000aa.tmp";  // a write in progress
  writeFile(R"({"sq.pref.isDarkMode":true})");
  plant(ours, true);
  plant(oursToo, true);
  plant(young, false);
  // The pilot's own files, whatever their age: copies, names of six letters,
  // near misses of the store's naming, a hard link to one of the store's.
  plant("settings.json.backup", true);
  plant("settings.json.ABCDEF", true);
  plant("settings.json.bak", true);
  // The near misses differ from the store's naming in one point each: capital hex digits, no
  // ".tmp", 15 digits instead of 16, another file's name in front.
  plant("settings.json.~skyquill-write-0123456789ABCDEF.tmp", true);
  plant("settings.json.~skyquill-write-0123456789abcdef", true);
  plant("settings.json.~skyquill-write-0123456789abcde.tmp", true);
  plant("other.json.~skyquill-write-0123456789abcdef.tmp", true);
  plant("kept-by-hand", true);
  const QString linked = "settings.json.~skyquill-write-1111111111111111.tmp";
  // Both names share one inode, so the link is as old as kept-by-hand. Its name and age fit a
  // leftover, yet it must stay because the file has a second name.
  ASSERT_EQ(::link(QFile::encodeName(QDir(folder()).filePath("kept-by-hand")).constData(),
                   QFile::encodeName(QDir(folder()).filePath(linked)).constData()),
            0);
  ASSERT_TRUE(QDir(folder()).mkdir("settings.json.~skyquill-write-2222222222222222.tmp"));
  QStringList others{"kept-by-hand",
                     "other.json.~skyquill-write-0123456789abcdef.tmp",
                     "settings.json",
                     "settings.json.ABCDEF",
                     "settings.json.backup",
                     "settings.json.bak",
                     "settings.json.~skyquill-write-0123456789ABCDEF.tmp",
                     "settings.json.~skyquill-write-0123456789abcde.tmp",
                     "settings.json.~skyquill-write-0123456789abcdef",
                     linked,
                     "settings.json.~skyquill-write-2222222222222222.tmp"};

  SettingsStore& store = loadedStore();
  // The load has removed the two stale temporaries; the young one stays because another process
  // might still be writing it.
  EXPECT_EQ(names(), lines(others + QStringList{young}));

  // The same name again, now aged: the write must clear it without a new load, which shows that
  // cleaning is not limited to start-up.
  plant(young, true);
  EXPECT_TRUE(QCoro::waitFor(store.putBool("isDarkMode", false)));
  EXPECT_EQ(names(), lines(others)) << "the write leaves no temporary of its own either";
  EXPECT_EQ(fileContent(), QByteArray(R"({"sq.pref.isDarkMode":false})"));
}

// --- Start-up registration --------------------------------------------------

TEST(SettingsBackendRegistration, AFailingRegistrationPrintsItsLineAndTheNextStillRuns) {
  bool secondRan = false;
  StdoutCapture capture;
  // The first entry throws on purpose. Its exception must stay inside the guard, or the second
  // entry would never run and the program would end at start-up.
  registerBackendsGuarded({
      {"settings folder", [] { throw std::runtime_error("shell32 is missing"); }},
      {"settings file", [&] { secondRan = true; }},
  });
  const std::string printed = capture.text();

  EXPECT_TRUE(secondRan);
  // The entry's name and the exception's what() text are set into a fixed sentence, which ends
  // with a newline.
  EXPECT_EQ(printed,
            "Registering the settings folder backend failed: shell32 is missing. "
            "The application may not function as expected until that backend is removed.\n");
}

}  // namespace
}  // namespace skyquill::testing
