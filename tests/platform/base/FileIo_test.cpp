#include "platform/base/FileIo.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WithoutPrivileges.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using ztesting::ReadAll;
using ztesting::TempFolder;
using ztesting::WriteAll;

// A lock that another holds is waited for, at most the time given; it is taken at once when
// its holder has gone.
TEST(FileLock, WaitsForItsHolderAtMostTheTimeGiven)
{
    TempFolder dir;
    const std::string path = dir.File(".results.lock");
    std::optional<plat::FileLock> holder(std::in_place, path);
    int waits = 0;
    const auto started = std::chrono::steady_clock::now();
    try {
        // Told when the wait begins and then again every 50 ms.
        plat::FileLock second(path, 200ms, [&] { ++waits; }, 50ms);
        ADD_FAILURE() << "locked twice";
    } catch (const plat::FileError& error) {
        EXPECT_EQ(error.GetKind(), plat::FileError::Kind::Locked);
        EXPECT_EQ(std::string(error.what()), "'" + path + "' is locked by another process");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
    EXPECT_GE(waits, 3);
    EXPECT_LE(waits, 5);

    holder.reset();
    const int before = waits;
    plat::FileLock taken(path, 0ms, [&] { ++waits; });
    EXPECT_EQ(waits, before);
}

// What stands at a lock's path and is no regular file is never taken for a lock file, and is
// left as it is: a folder, a link (even to a regular file), a FIFO, a device node.
TEST(FileLock, TakesOnlyARegularFileForALockFile)
{
    TempFolder dir;
    WriteAll(dir.File("target"), "");
    const std::string folder = dir.File("folder");
    const std::string link = dir.File("link");
    const std::string fifo = dir.File("fifo");
    const std::string device = dir.File("device");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(dir.File("target").c_str(), link.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    std::vector<std::string> paths{folder, link, fifo};
    // Only the superuser can make a device node.
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) paths.push_back(device);
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        try {
            plat::FileLock lock(path);
            ADD_FAILURE() << "taken for a lock file";
        } catch (const plat::FileError& error) {
            EXPECT_EQ(error.GetKind(), plat::FileError::Kind::NotAFile) << error.what();
        }
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    // The link's target was never locked through it.
    plat::FileLock target(dir.File("target"));
}

// Sets the umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : mBefore(::umask(mask)) {}
    ~Umask() { ::umask(mBefore); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t mBefore;
};

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Only a regular file of the saving user with one link and no set-id or sticky bit hands on its
// mode; anything else at the name (such a file linked there from elsewhere, a link, a file with
// special bits) and a new file get the umask's, and whatever was linked is left as it was.
TEST(PendingFile, HandsOnOnlyTheModeOfTheUsersOwnSingleLinkedFile)
{
    TempFolder dir;
    Umask mask(077);
    const std::string path = dir.File("results.xml");
    const std::string elsewhere = dir.File("elsewhere");
    struct Case {
        const char* name;
        std::function<void()> make;
        mode_t after;
    };
    auto file = [&](mode_t mode) {
        return [&, mode] {
            WriteAll(path, "old");
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        };
    };
    auto linked = [&](bool hard) {
        return [&, hard] {
            WriteAll(elsewhere, "the user's other file");
            ASSERT_EQ(::chmod(elsewhere.c_str(), 0666), 0);
            ASSERT_EQ(hard ? ::link(elsewhere.c_str(), path.c_str()) : ::symlink(elsewhere.c_str(), path.c_str()), 0);
        };
    };
    const Case cases[] = {
        {"its own file", file(0640), 0640},
        {"set-id bits", file(06755), 0600},
        {"sticky bit", file(01666), 0600},
        {"no file", [] {}, 0600},
        {"a second link of a file open to all", linked(true), 0600},
        {"a symbolic link to a file open to all", linked(false), 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        std::filesystem::remove(elsewhere);
        c.make();
        plat::SaveFileAtomically(path, "new");
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, c.after);
        EXPECT_EQ(ReadAll(path), "new");
        if (std::filesystem::exists(elsewhere)) {
            EXPECT_EQ(ReadAll(elsewhere), "the user's other file");
            EXPECT_EQ(ModeOf(elsewhere), 0666u);
        }
    }
}

// Makes a folder of the mode in the test's folder, which every user may pass through.
std::string SharedFolder(const TempFolder& dir, const std::string& name, mode_t mode)
{
    const std::string folder = dir.File(name);
    EXPECT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(::chown(folder.c_str(), 0, ztesting::SharedGroup), 0);
    EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
    return folder;
}

// In a sticky shared folder (/tmp) another user plants the file, open to all or with set-id
// bits: the superuser's save, under umask 077, replaces it by a file of the umask's mode that
// the planting user cannot rewrite.
TEST(PendingFile, ASaveTakesNoModeFromAFileAnotherUserPlanted)
{
    if (!ztesting::CanSwitchUsers()) GTEST_SKIP() << "acting as another user needs the superuser";
    TempFolder dir;
    const std::string path = SharedFolder(dir, "tmp", 01777) + "/results.xml";
    Umask mask(077);
    for (const mode_t planted : {0666, 06777}) {
        SCOPED_TRACE(planted);
        std::filesystem::remove(path);
        ASSERT_EQ(ztesting::RunAsUser(ztesting::OtherUser, ztesting::OtherUser, 0, [&] {
                      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                      return fd >= 0 && ::fchmod(fd, planted) == 0 ? 0 : 1;
                  }),
                  0);
        plat::SaveFileAtomically(path, "root's results");
        EXPECT_EQ(ModeOf(path), 0600u);
        const int rewritten = ztesting::RunAsUser(ztesting::OtherUser, ztesting::OtherUser, 0, [&] {
            return ::open(path.c_str(), O_WRONLY) >= 0 ? 1 : 0;
        });
        EXPECT_EQ(rewritten, 0);
        EXPECT_EQ(ReadAll(path), "root's results");
    }
}

// Saves in one folder take turns by a lock of the folder itself, also within one process: a
// second lock waits at most the time given, saying so, and a wait that its caller ends stops at
// once; the lock is taken at once when its holder has gone.
TEST(FolderLock, TakesTurnsAndAWaitEndsWhenItsCallerSays)
{
    TempFolder dir;
    const plat::Folder folder(dir.Path());
    std::optional<plat::FolderLock> holder(std::in_place, folder);
    int waits = 0;
    try {
        plat::FolderLock second(folder, 200ms, [&] { ++waits; }, 50ms);
        ADD_FAILURE() << "locked twice";
    } catch (const plat::FileError& error) {
        EXPECT_EQ(error.GetKind(), plat::FileError::Kind::Locked);
    }
    EXPECT_GE(waits, 3);
    int asked = 0;
    const auto started = std::chrono::steady_clock::now();
    try {
        plat::FolderLock stopped(folder, 30s, {}, 0ms, [&] { return ++asked == 3; });
        ADD_FAILURE() << "locked twice";
    } catch (const plat::FileError& error) {
        EXPECT_EQ(error.GetKind(), plat::FileError::Kind::Stopped);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    holder.reset();
    plat::FolderLock taken(folder, 0ms, [&] { ++waits; });
    // Nothing is made in the folder for it.
    EXPECT_TRUE(dir.Names().empty());
}

// The folder check's named file (where a filesystem makes no unnamed one) never outlives a
// signal that comes while it stands: the signal is held back until the file is gone, and then
// acts as it would have.
TEST(Folder, ASignalWhileTheNamedCheckFileStandsLeavesNothing)
{
    TempFolder dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGTERM, SIG_DFL);
        const plat::Folder folder(dir.Path());
        const int err = folder.TryMakingANamedFile([] { ::raise(SIGTERM); });
        std::_Exit(err == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(dir.Names().empty()) << dir.Names().front();
    EXPECT_EQ(plat::Folder(dir.Path()).TryMakingANamedFile(), 0);
    EXPECT_TRUE(dir.Names().empty());
}

// The user's private folders are made 0700 (with the folders above), and one that is a link,
// open to others or (for the superuser) another user's is refused and left as it was.
TEST(Folder, OpensOnlyAPrivateFolderOfTheUsersOwn)
{
    TempFolder dir;
    const std::string base = dir.File("state/deeper");
    {
        const plat::Folder made = plat::Folder::OpenPrivate(base, {"zarvik", "unsaved"});
        EXPECT_EQ(made.Path(), base + "/zarvik/unsaved");
    }
    for (const std::string& folder : {dir.File("state"), base, base + "/zarvik", base + "/zarvik/unsaved"})
        EXPECT_EQ(ModeOf(folder), 0700u) << folder;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"a link to a folder of the user's", [&](const std::string& at) {
             ASSERT_EQ(::mkdir(dir.File("mine").c_str(), 0700), 0);
             ASSERT_EQ(::symlink(dir.File("mine").c_str(), at.c_str()), 0);
         }},
        {"open to the group", [](const std::string& at) {
             ASSERT_EQ(::mkdir(at.c_str(), 0700), 0);
             ASSERT_EQ(::chmod(at.c_str(), 0770), 0);
         }},
        {"another user's", [](const std::string& at) {
             ASSERT_EQ(::mkdir(at.c_str(), 0700), 0);
             ASSERT_EQ(::chown(at.c_str(), ztesting::OtherUser, ztesting::OtherUser), 0);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !ztesting::CanSwitchUsers()) continue;
        const std::string other = dir.File(std::string("other-") + c.name);
        ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
        c.make(other + "/zarvik");
        struct stat before {};
        ASSERT_EQ(::lstat((other + "/zarvik").c_str(), &before), 0);
        try {
            plat::Folder::OpenPrivate(other, {"zarvik", "unsaved"});
            ADD_FAILURE() << "opened";
        } catch (const plat::FileError& error) {
            EXPECT_EQ(error.GetKind(), plat::FileError::Kind::NotPrivate) << error.what();
        }
        struct stat after {};
        ASSERT_EQ(::lstat((other + "/zarvik").c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_FALSE(std::filesystem::exists(dir.File("mine/unsaved")));
        std::filesystem::remove_all(dir.File("mine"));
    }
}

// Written in full but not committed, a new content leaves the file as it was and nothing
// beside it; while it waits, its temporary file is a save in progress that no cleanup takes.
TEST(PendingFile, ReplacesTheFileOnlyWhenCommitted)
{
    TempFolder dir;
    const std::string path = dir.File("results.xml");
    WriteAll(path, "old");
    {
        plat::PendingFile pending(path, "dropped");
        ASSERT_EQ(dir.Names().size(), 2u);
        const std::string temp = dir.File(dir.Names()[0]);
        ASSERT_TRUE(temp.ends_with(".tmp")) << temp;
        // Even long unchanged, as a save on a slow disk may be.
        const timespec old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, temp.c_str(), old, 0), 0);
        EXPECT_FALSE(plat::IsAbandoned(temp, temp));
        plat::RemoveAbandonedTemporaries(path);
        EXPECT_TRUE(std::filesystem::exists(temp));
    }
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"results.xml"});

    plat::PendingFile pending(path, "new");
    EXPECT_EQ(ReadAll(path), "old");
    pending.Commit();
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"results.xml"});
}

} // namespace
