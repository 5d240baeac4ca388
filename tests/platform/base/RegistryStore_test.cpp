/*
 * Tests for RegistryStore, a file-backed tree of backslash-separated keys that hold named string
 * or DWord values. Most tests write through one store, then open the same file with a fresh store
 * and check what comes back: the kind, the text or number, and the order. The tests also cover
 * case-insensitive names, deleting a key with its subtree, and the all-or-nothing Change. They
 * check that failed saves and corrupt files leave everything as it was. The rest cover the
 * process-wide Registry() that follows SetRegistryPath, cleanup of abandoned temporary files, and
 * ChangeInTurn across several forked processes.
 */
#include "platform/base/ComError.h"
#include "platform/base/RegistryStore.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using plat::ComError;
using plat::RegistryStore;

namespace {

// The key most tests write under; its first segment is a root name, and the rest are created on
// demand by the setters.
const std::string kSettings = "HKEY_LOCAL_MACHINE\\Software\\Vantrel\\telvo\\ZARVIK";

using ztesting::ReadAll;
using ztesting::TempFolder;
using ztesting::WriteAll;

// Builds a string value; the braces fill kind, text and dword in that order, with dword left at
// zero.
RegistryStore::Value String(const std::string& text)
{
    return {RegistryStore::Value::Kind::String, text, 0};
}

// Builds a DWord value with empty text, so only the number carries meaning.
RegistryStore::Value DWord(uint32_t value)
{
    return {RegistryStore::Value::Kind::DWord, {}, value};
}

// Compares only the field that matches the expected kind, so the unused field of the stored value
// is never checked.
void ExpectValue(const RegistryStore& store, const std::string& key, const std::string& name,
                 const RegistryStore::Value& expected)
{
    // Labels any failure below with the key and name, because one test calls this helper many
    // times.
    SCOPED_TRACE(key + " / " + name);
    auto value = store.GetValue(key, name);
    // An ASSERT in a void helper returns from the helper only; the calling test goes on to its
    // next check.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->kind, expected.kind);
    if (expected.kind == RegistryStore::Value::Kind::DWord) {
        EXPECT_EQ(value->dword, expected.dword);
    } else {
        EXPECT_EQ(value->text, expected.text);
    }
}

} // namespace

TEST(RegistryStore, EveryValueSurvivesTheFileWithItsKind)
{
    TempFolder dir;
    const std::string path = dir.File("registry");
    // Each entry probes the file format: an empty (default) name, quotes and backslashes, line
    // breaks, control bytes, non-ASCII bytes, an empty string, a name that mimics file syntax,
    // both DWord extremes, and text that looks like a number but must stay a string.
    const std::vector<std::pair<std::string, RegistryStore::Value>> values = {
        {"", String("default value")},
        {"Quotes", String("say \"hi\" \\ back\\")},
        {"Lines", String("one\ntwo\r\n\tthree")},
        {"Controls", String(std::string("a\x01\x7f" "b\0c", 6))},
        {"Utf8", String("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC")},
        {"Empty", String("")},
        {"Looks like a line\nkey \"x\"", String("value \"y\" dword 1")},
        {"Back\\slash", String("x")},
        {"Zero", DWord(0)},
        {"Max", DWord(0xFFFFFFFFu)},
        {"NumberText", String("1000")},
    };
    {
        // The writing store lives in its own block, so it is gone before the file is opened again
        // below.
        RegistryStore store(path);
        for (const auto& [name, value] : values) {
            if (value.kind == RegistryStore::Value::Kind::DWord) {
                store.SetDWord(kSettings, name, value.dword);
            } else {
                store.SetString(kSettings, name, value.text);
            }
        }
        // A key with no values must still survive the file.
        store.CreateKey(kSettings + "\\Empty key");
    }
    RegistryStore reopened(path);
    for (const auto& [name, value] : values) ExpectValue(reopened, kSettings, name, value);
    EXPECT_TRUE(reopened.KeyExists(kSettings + "\\Empty key"));
    std::vector<std::string> names;
    for (const auto& [name, value] : values) names.push_back(name);
    // Value names come back in the order they were first set, with the empty default name first.
    EXPECT_EQ(reopened.ValueNames(kSettings), names);
    // A value written over keeps its place and takes the new kind.
    reopened.SetString(kSettings, "Zero", "now text");
    // A temporary store reads the file afresh, so SetString alone must have saved the change; no
    // explicit save was called.
    ExpectValue(RegistryStore(path), kSettings, "Zero", String("now text"));
    EXPECT_EQ(RegistryStore(path).ValueNames(kSettings), names);
}

TEST(RegistryStore, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    TempFolder dir;
    RegistryStore store(dir.File("registry"));
    store.SetDWord("HKEY_LOCAL_MACHINE\\Software\\Vantrel\\telvo\\ZARVIK", "CommTimeOut", 1000);
    // This call differs from kSettings in the case of "Telvo" and has a trailing backslash. It
    // reuses the existing "telvo" key, as the SubKeys check below shows.
    store.SetDWord("HKEY_LOCAL_MACHINE\\Software\\Vantrel\\Telvo\\ZARVIK\\MtiData\\", "MRU", 0);

    ExpectValue(store, "hkey_local_machine\\SOFTWARE\\vantrel\\TELVO\\zarvik", "commtimeout", DWord(1000));
    // A leading backslash and a doubled one are accepted as the same path, so empty segments are
    // ignored.
    ExpectValue(store, "\\HKEY_LOCAL_MACHINE\\Software\\\\Vantrel\\telvo\\ZARVIK\\MtiData", "mru", DWord(0));
    EXPECT_EQ(store.SubKeys("HKEY_LOCAL_MACHINE\\Software\\Vantrel"), std::vector<std::string>{"telvo"});
    EXPECT_EQ(store.SubKeys(kSettings), std::vector<std::string>{"MtiData"});

    // Overwriting through another spelling changes the value but keeps the spelling first stored.
    store.SetDWord(kSettings, "COMMTIMEOUT", 2000);
    EXPECT_EQ(store.ValueNames(kSettings), std::vector<std::string>{"CommTimeOut"});
    ExpectValue(store, kSettings, "CommTimeOut", DWord(2000));
    EXPECT_TRUE(store.DeleteValue(kSettings, "commTimeout"));
    EXPECT_FALSE(store.GetValue(kSettings, "CommTimeOut").has_value());
}

TEST(RegistryStore, SubkeysEnumerateInCreationOrderAndDeleteWithTheirTree)
{
    TempFolder dir;
    RegistryStore store(dir.File("registry"));
    const std::string mti = kSettings + "\\MtiData";
    // The subkeys are created in a non-alphabetical order, so the checks below show that
    // enumeration follows creation order and not sorting.
    for (const char* type : {"ZARVIK", "Alpha", "beta"}) store.SetString(mti + "\\" + type, "Serial", type);
    store.SetString(mti + "\\Alpha\\Deeper", "x", "y");

    EXPECT_EQ(store.SubKeys(mti), (std::vector<std::string>{"ZARVIK", "Alpha", "beta"}));
    // The order must survive a reload from the file, not just live in memory.
    EXPECT_EQ(RegistryStore(store.Path()).SubKeys(mti), (std::vector<std::string>{"ZARVIK", "Alpha", "beta"}));
    // A missing key gives empty lists rather than an error.
    EXPECT_TRUE(store.SubKeys(mti + "\\Missing").empty());
    EXPECT_TRUE(store.ValueNames(mti + "\\Missing").empty());

    // Deleting is case-insensitive and takes the subtree too; "Deeper" goes with "Alpha".
    EXPECT_TRUE(store.DeleteKey(mti + "\\ALPHA"));
    EXPECT_FALSE(store.KeyExists(mti + "\\Alpha\\Deeper"));
    // A second delete of the same key reports false because nothing is left to remove.
    EXPECT_FALSE(store.DeleteKey(mti + "\\Alpha"));
    EXPECT_EQ(RegistryStore(store.Path()).SubKeys(mti), (std::vector<std::string>{"ZARVIK", "beta"}));

    // A key path must name something, and a hostile depth is refused before it is stored.
    EXPECT_THROW(store.CreateKey("\\\\"), ComError);
    // The root plus 70 "k" segments makes a 71-level path, which must be refused.
    std::string deep = "HKEY_CURRENT_USER";
    for (int i = 0; i < 70; ++i) deep += "\\k";
    try {
        store.CreateKey(deep);
        FAIL() << "a key deeper than the limit was created";
    } catch (const ComError& e) {
        // The refusal must carry ErrInvalidName, not just any ComError.
        EXPECT_EQ(e.Number(), RegistryStore::ErrInvalidName);
    }
}

TEST(RegistryStore, ChangeSavesAllOrNothing)
{
    TempFolder dir;
    RegistryStore store(dir.File("registry"));
    store.SetString(kSettings, "Configuration", "/opt/catalogue.mpc");
    // A byte-for-byte snapshot of the file, to prove below that the failed Change wrote nothing.
    const std::string before = ReadAll(store.Path());

    // Two edits are made and then an exception is thrown. Change must rethrow it and undo both
    // edits, in the file and in memory.
    EXPECT_THROW(store.Change([&] {
        store.SetDWord(kSettings, "CommTimeOut", 5);
        store.DeleteValue(kSettings, "Configuration");
        throw ComError(5, "test", "stop half-way");
    }),
                 ComError);
    EXPECT_EQ(ReadAll(store.Path()), before);
    EXPECT_FALSE(store.GetValue(kSettings, "CommTimeOut").has_value());
    ExpectValue(store, kSettings, "Configuration", String("/opt/catalogue.mpc"));

    // A Change nested inside another; once the outer one returns, both values must be in the file.
    store.Change([&] {
        store.SetDWord(kSettings, "CommTimeOut", 5);
        store.Change([&] { store.SetDWord(kSettings, "RangeThreshold", 50); });
    });
    ExpectValue(RegistryStore(store.Path()), kSettings, "RangeThreshold", DWord(50));
    ExpectValue(RegistryStore(store.Path()), kSettings, "CommTimeOut", DWord(5));
}

namespace {

// Checks that a save which cannot complete raises, and leaves the file, the tree in memory and
// the folder (no temporary file left behind) as they were.
bool FailedSaveChangesNothing(RegistryStore& store, const TempFolder& dir, std::string& why)
{
    // Snapshots of the file and of the folder listing, compared after the failed save.
    const std::string before = ReadAll(store.Path());
    const auto entries = dir.Names();
    try {
        // A 4096-byte value makes the save larger than the callers' 1024-byte file size limit. In
        // an unwritable folder it fails earlier, at the temporary file.
        store.SetString(kSettings, "Big", std::string(4096, 'x'));
        why = "the save did not fail";
        return false;
    } catch (const ComError& e) {
        // The failure must be ErrIoFailed, and its message must name the registry file.
        if (e.Number() != RegistryStore::ErrIoFailed || std::string(e.what()).find(store.Path()) == std::string::npos) {
            why = std::string("unexpected error: ") + e.what();
            return false;
        }
    }
    // Only the first difference found is recorded. The caller passes an empty why, so an empty why
    // means every check passed.
    if (ReadAll(store.Path()) != before) why = "the file changed";
    else if (store.GetValue(kSettings, "Big").has_value()) why = "the tree in memory kept the change";
    else if (dir.Names() != entries) why = "a temporary file was left behind";
    return why.empty();
}

} // namespace

TEST(RegistryStore, ASaveThatCannotBeWrittenLeavesTheOldFile)
{
    TempFolder dir;
    RegistryStore store(dir.File("registry"));
    store.SetDWord(kSettings, "CommTimeOut", 1000);

    // The disk "fills up" half-way through the write.
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring it
    // makes the write fail with an error that the store can report instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 1024 bytes holds the small file as it stands but not the 4096-byte value added by the
    // helper.
    small.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string why;
    // The limit and the handler are restored before any assertion, so a failing check cannot leave
    // them in place.
    bool unchanged = FailedSaveChangesNothing(store, dir, why);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(unchanged) << why;

    // With the limit lifted, saving works again and the earlier failure left no damage.
    store.SetDWord(kSettings, "CommTimeOut", 2000);
    ExpectValue(RegistryStore(store.Path()), kSettings, "CommTimeOut", DWord(2000));
}

TEST(RegistryStore, ASaveIntoAnUnwritableFolderLeavesTheOldFile)
{
    TempFolder dir;
    RegistryStore store(dir.File("registry"));
    // Mode 0555 on the folder, set next, blocks creating the temporary file there while the
    // registry file itself stays readable.
    store.SetDWord(kSettings, "CommTimeOut", 1000);
    ::chmod(dir.Path().c_str(), 0555);
    // The superuser writes into any folder, so the check runs in a child without that right.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0) std::_Exit(3);
            std::string why;
            bool unchanged = FailedSaveChangesNothing(store, dir, why);
            if (!unchanged) std::fprintf(stderr, "%s\n", why.c_str());
            std::_Exit(unchanged ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RegistryStore, ACorruptOrHostileFileRaisesAndStaysAsItIs)
{
    const std::string header = "ZARVIK-REGISTRY 1\n";
    // A key line with the root and 100 further segments, deeper than the store allows.
    std::string tooDeep = header + "key \"HKEY_LOCAL_MACHINE\"";
    for (int i = 0; i < 100; ++i) tooDeep += " \"k\"";
    tooDeep += "\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no header", "key \"HKEY_LOCAL_MACHINE\"\n"},
        {"other header", "ZARVIK-REGISTRY 2\n"},
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10)},
        {"value outside a key", header + "value \"a\" dword 1\n"},
        {"unterminated text", header + "key \"HKEY_LOCAL_MACHINE\n"},
        {"bad escape", header + "key \"HKEY\\q\"\n"},
        {"short hex escape", header + "key \"HKEY\\x4\"\n"},
        {"raw control byte", header + std::string("key \"HK\0EY\"\n", 11)},
        {"backslash in a key name", header + "key \"HKEY\\\\Software\"\n"},
        {"empty key name", header + "key \"HKEY\" \"\"\n"},
        {"unknown kind", header + "key \"HKEY\"\nvalue \"a\" qword 1\n"},
        {"dword too large", header + "key \"HKEY\"\nvalue \"a\" dword 4294967296\n"},
        {"dword not a number", header + "key \"HKEY\"\nvalue \"a\" dword -1\n"},
        {"value listed twice", header + "key \"HKEY\"\nvalue \"a\" dword 1\nvalue \"A\" dword 2\n"},
        {"key listed twice", header + "key \"HKEY\"\nkey \"hkey\"\n"},
        {"trailing text", header + "key \"HKEY\"\nvalue \"a\" string \"x\" \"y\"\n"},
        {"unknown line", header + "delete \"HKEY\"\n"},
        {"too deep", tooDeep},
    };
    TempFolder dir;
    const std::string path = dir.File("registry");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same file, and the load below must refuse each one.
        WriteAll(path, c.text);
        try {
            RegistryStore store(path);
            ADD_FAILURE() << "loaded";
        } catch (const ComError& e) {
            // Every form of corruption yields ErrNotRegistryFile, and the message names the file.
            EXPECT_EQ(e.Number(), RegistryStore::ErrNotRegistryFile);
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        // A refused load never rewrites the file, so its bytes stay exactly as written.
        EXPECT_EQ(ReadAll(path), c.text);
    }
}

TEST(RegistryStore, AFileThatIsTooLargeOrNoFileIsRefused)
{
    TempFolder dir;
    const std::string huge = dir.File("huge");
    {
        std::ofstream out(huge);
        out << "ZARVIK-REGISTRY 1\n";
    }
    // The header is valid, so the refusal can come only from the size. truncate extends the file
    // to one byte past MaxFileBytes without writing data.
    ASSERT_EQ(::truncate(huge.c_str(), RegistryStore::MaxFileBytes + 1), 0);
    EXPECT_THROW(RegistryStore{huge}, ComError);

    const std::string folder = dir.File("folder");
    ::mkdir(folder.c_str(), 0700);
    // A directory at the path is refused.
    EXPECT_THROW(RegistryStore{folder}, ComError);
    const std::string fifo = dir.File("fifo");
    ::mkfifo(fifo.c_str(), 0600);
    // A FIFO at the path is refused as well.
    EXPECT_THROW(RegistryStore{fifo}, ComError);
}

TEST(RegistryStore, ReloadOfACorruptFileKeepsTheTreeInMemory)
{
    TempFolder dir;
    RegistryStore store(dir.File("registry"));
    store.SetDWord(kSettings, "CommTimeOut", 1000);
    // The file is replaced behind the store's back with text that is not a registry.
    WriteAll(store.Path(), "garbage\n");
    // The failed Reload must keep the tree already in memory.
    EXPECT_THROW(store.Reload(), ComError);
    ExpectValue(store, kSettings, "CommTimeOut", DWord(1000));

    RegistryStore other(dir.File("other"));
    other.SetDWord(kSettings, "CommTimeOut", 3000);
    // A valid file written by another store; this time Reload must adopt its contents.
    WriteAll(store.Path(), ReadAll(other.Path()));
    store.Reload();
    ExpectValue(store, kSettings, "CommTimeOut", DWord(3000));
}

TEST(RegistryStore, TheProcessStoreFollowsTheRegistryPath)
{
    TempFolder dir;
    // The path is set before the first call to Registry(), which then uses it.
    plat::SetRegistryPath(dir.File("a/first"));
    RegistryStore& store = plat::Registry();
    EXPECT_EQ(store.Path(), dir.File("a/first"));
    store.SetDWord(kSettings, "CommTimeOut", 1); // creates the missing folder "a"
    EXPECT_TRUE(RegistryStore(dir.File("a/first")).KeyExists(kSettings));

    WriteAll(dir.File("corrupt"), "garbage\n");
    plat::SetRegistryPath(dir.File("corrupt"));
    // Pointing at a corrupt file makes Registry() throw.
    EXPECT_THROW(plat::Registry(), ComError);

    plat::SetRegistryPath(dir.File("second"));
    // After a valid path is set again, the same object is returned, now bound to the new file.
    // That file does not exist yet, so no keys are present.
    EXPECT_EQ(&plat::Registry(), &store);
    EXPECT_EQ(store.Path(), dir.File("second"));
    EXPECT_FALSE(store.KeyExists(kSettings));
}

namespace {

// Makes the file look unchanged for two hours.
void Age(const std::string& path)
{
    // The access time is left alone (UTIME_OMIT) and the modification time is set two hours back.
    const timespec old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 7200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW), 0) << path;
}

} // namespace

// A save killed between writing its temporary file and renaming it leaves that file behind;
// the next load or save removes it once it is provably abandoned: the user's own, unchanged
// for long and locked by no save. Whether a process of the name runs is not asked: a save in
// progress in another PID namespace, or on another computer, has an id that means nothing here.
TEST(RegistryStore, LoadAndSaveRemoveOnlyAbandonedTemporaries)
{
    // The id of a process that has ended, as a process of another namespace looks from here.
    const pid_t child = ::fork();
    // The child ends at once; after waitpid its id names no live process.
    if (child == 0) std::_Exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string gone = std::to_string(child);

    // The cleanup is run once by a load and once by a save.
    for (const bool byLoad : {true, false}) {
        SCOPED_TRACE(byLoad ? "load" : "save");
        TempFolder dir;
        const std::string path = dir.File("registry.txt");
        // A store opened before the temporaries are left, so that its save alone can remove them.
        std::optional<RegistryStore> saver;
        // The saver is opened before the temporaries exist, so its own load cannot remove them and
        // only its save can.
        if (!byLoad) saver.emplace(path);
        // Temporary names take the form "." + file name + "." + pid + "." + counter + ".tmp", so
        // "abandoned" matches that pattern exactly.
        const std::string abandoned = ".registry.txt." + gone + ".0.tmp";
        const std::string saving = ".registry.txt." + gone + ".1.tmp";  // locked by its save
        // The young file is never aged, so it counts as possibly still being written.
        const std::string young = ".registry.txt." + gone + ".2.tmp";   // a save may be writing it
        const std::string foreign = ".registry.txt." + gone + ".3.tmp"; // another user's
        // Names that are no save's: another file's, a process or a counter part that is no number.
        const std::vector<std::string> others = {".other.txt." + gone + ".0.tmp", ".registry.txt.x.0.tmp",
                                                 "registry.txt." + gone + ".0.tmp", ".registry.txt." + gone + ".x.tmp",
                                                 ".registry.txt." + gone + "..tmp", ".registry.txt." + gone + ".1x.tmp",
                                                 ".registry.txt." + gone + ".0.0.tmp"};
        for (const auto& name : {abandoned, saving, young, foreign}) WriteAll(dir.File(name), "partial");
        for (const auto& name : others) WriteAll(dir.File(name), "partial");
        for (const auto& name : {abandoned, saving, foreign}) Age(dir.File(name));
        for (const auto& name : others) Age(dir.File(name));
        // This process holds an exclusive flock on "saving", as a save in progress would.
        const int lock = ::open(dir.File(saving).c_str(), O_RDWR);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        // Only the superuser can give a file away; for anyone else the file stays their own.
        const bool root = ::geteuid() == 0;
        // As root, "foreign" is given to another user and must stay. Otherwise it stays the user's
        // own and is removed like "abandoned".
        if (root) {
            ASSERT_EQ(::chown(dir.File(foreign).c_str(), 65534, 65534), 0);
        }

        if (byLoad) {
            RegistryStore store(path);
        } else {
            // A save by the store opened before the temporaries were left.
            saver->SetDWord(kSettings, "CommTimeOut", 2000);
        }
        ::close(lock);
        EXPECT_FALSE(std::filesystem::exists(dir.File(abandoned)));
        for (const auto& name : {saving, young}) EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
        EXPECT_EQ(std::filesystem::exists(dir.File(foreign)), root);
        // Names that differ from the pattern in any part must never be touched.
        for (const auto& name : others) EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
    }
}

// Processes that change one registry in turn keep each other's changes: each store was opened
// before any of them saved (a missing file in a missing folder, or an empty one), and still
// every change stays.
TEST(RegistryStore, ChangesInTurnOfManyProcessesAllStay)
{
    // The race is run once with no file or folder, and once with an empty file in an existing
    // folder.
    for (const bool emptyFile : {false, true}) {
        SCOPED_TRACE(emptyFile ? "an empty file" : "no file");
        TempFolder dir;
        const std::string path = dir.File("sub/registry");
        if (emptyFile) {
            std::filesystem::create_directory(dir.File("sub"));
            WriteAll(path, "");
        }
        constexpr int kProcesses = 8;
        // The pipe serves as a start gate: each child blocks in read until the parent closes the
        // write end and the read returns end-of-file.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kProcesses; ++i) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(ready[1]);
                // Each child opens its store before the gate, so every tree predates every save.
                RegistryStore store(path);
                char go = 0;
                // All start changing together, once every store was opened.
                if (::read(ready[0], &go, 1) < 0) std::_Exit(2);
                try {
                    // Each child adds its own value. If a stale tree overwrote the file, earlier
                    // children's values would be lost.
                    store.ChangeInTurn([&] {
                        store.SetDWord("HKEY_LOCAL_MACHINE\\Software\\Turns", "process " + std::to_string(i),
                                       static_cast<uint32_t>(i));
                        store.SetString("HKEY_LOCAL_MACHINE\\Software\\Turns", "last", std::to_string(i));
                    });
                } catch (...) {
                    // Any exception ends the child with code 1. _Exit skips atexit handlers and
                    // stdio flushing inherited from the test process.
                    std::_Exit(1);
                }
                std::_Exit(0);
            }
            ASSERT_GT(child, 0);
            children.push_back(child);
        }
        ::close(ready[0]);
        ::usleep(50000);
        ::close(ready[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            // Every child must have exited normally with code 0.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        // A fresh store must see all eight values, so each change was applied on top of the saves
        // before it.
        RegistryStore after(path);
        for (int i = 0; i < kProcesses; ++i) {
            const auto value = after.GetValue("HKEY_LOCAL_MACHINE\\Software\\Turns", "process " + std::to_string(i));
            ASSERT_TRUE(value.has_value()) << i << "\n" << ReadAll(path);
            EXPECT_EQ(value->dword, static_cast<uint32_t>(i));
        }
    }
}
