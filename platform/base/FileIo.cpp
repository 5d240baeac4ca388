#include "platform/base/FileIo.h"

#include "platform/base/HeldSignals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <ctime>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

std::string Describe(FileError::Kind kind, int err, const std::string& path)
{
    switch (kind) {
    case FileError::Kind::NotAFile: return "'" + path + "' is not a file";
    case FileError::Kind::TooLarge: return "'" + path + "' is larger than the limit";
    case FileError::Kind::Locked: return "'" + path + "' is locked by another process";
    case FileError::Kind::Stopped: return "the wait for the lock of '" + path + "' was ended";
    case FileError::Kind::NotPrivate:
        return "'" + path + "' is no folder of the user's own that no one else may write (a link, another user's "
               "folder, or one open to others)";
    case FileError::Kind::System: break;
    }
    return "'" + path + "': " + std::strerror(err);
}

// Closes the descriptor on every way out.
class FileHandle {
public:
    explicit FileHandle(int fd) : mFd(fd) {}
    ~FileHandle()
    {
        if (mFd >= 0) ::close(mFd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return mFd; }
    // Hands the descriptor over to the caller, who closes it.
    int Release()
    {
        const int fd = mFd;
        mFd = -1;
        return fd;
    }
    // Closes now and gives the errno of a failed close, or 0.
    int Close()
    {
        int result = ::close(mFd) == 0 ? 0 : errno;
        mFd = -1;
        return result;
    }

private:
    int mFd;
};

[[noreturn]] void Fail(int err, const std::string& path)
{
    throw FileError(FileError::Kind::System, err, path);
}

} // namespace

FileError::FileError(Kind kind, int err, const std::string& path)
    : std::runtime_error(Describe(kind, err, path)), mKind(kind), mErrno(err), mPath(path)
{
}

std::string ReadFileBounded(const std::string& path, std::size_t maxBytes)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below as not a file.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0) Fail(errno, path);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) Fail(errno, path);
    if (S_ISDIR(info.st_mode)) throw FileError(FileError::Kind::NotAFile, EISDIR, path);
    if (!S_ISREG(info.st_mode)) throw FileError(FileError::Kind::NotAFile, 0, path);
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) throw FileError(FileError::Kind::TooLarge, 0, path);

    std::string buffer;
    char chunk[65536];
    for (;;) {
        ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(errno, path);
        }
        if (got == 0) break;
        buffer.append(chunk, static_cast<std::size_t>(got));
        if (buffer.size() > maxBytes) throw FileError(FileError::Kind::TooLarge, 0, path);
    }
    return buffer;
}

namespace {

// The folder of a path, "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& target)
{
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// "." + the name + ".": what the names of a name's temporary files begin with.
std::string TemporaryPrefix(const std::string& name)
{
    return "." + name + ".";
}

// Whether the text is a number of at most ten digits.
bool IsCount(std::string_view text)
{
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A new descriptor of the folder, of an open file description of its own: a flock on it is
// not shared with any other descriptor of the folder, in this process either.
int ReopenFolder(const Folder& folder)
{
    const int fd = ::openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Fail(errno, folder.Path());
    return fd;
}

// A random number below a billion, where a counter of a process starts.
unsigned RandomStart()
{
    unsigned value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value))
        value = static_cast<unsigned>(::getpid()) * 2654435761u ^ static_cast<unsigned>(::time(nullptr));
    return value % 1000000000u;
}

// Takes the exclusive flock of the descriptor, waiting as FolderLock and FileLock say.
void TakeLock(int fd, const std::string& path, std::chrono::milliseconds wait, const std::function<void()>& onWait,
              std::chrono::milliseconds remindEvery, const std::function<bool()>& stopWaiting)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool told = false;
    std::chrono::steady_clock::time_point nextReminder;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) Fail(errno, path);
        if (stopWaiting && stopWaiting()) throw FileError(FileError::Kind::Stopped, 0, path);
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) throw FileError(FileError::Kind::Locked, 0, path);
        if (onWait && (!told || (remindEvery.count() > 0 && now >= nextReminder))) {
            onWait();
            nextReminder = now + remindEvery;
        }
        told = true;
        // A signal cuts the pause short; the loop looks again.
        const timespec pause{0, 20 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace

Folder::Folder(const std::string& path) : mPath(path)
{
    mFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mFd < 0) Fail(errno, path);
}

Folder::~Folder()
{
    if (mFd >= 0) ::close(mFd);
}

Folder::Folder(Folder&& other) noexcept : mFd(other.mFd), mPath(std::move(other.mPath))
{
    other.mFd = -1;
}

Folder& Folder::operator=(Folder&& other) noexcept
{
    if (this != &other) {
        if (mFd >= 0) ::close(mFd);
        mFd = other.mFd;
        mPath = std::move(other.mPath);
        other.mFd = -1;
    }
    return *this;
}

Folder Folder::OpenPrivate(const std::string& base, const std::vector<std::string>& below)
{
    // The folders above are made as `mkdir -p` makes them, but for the user alone.
    std::filesystem::path made;
    for (const auto& part : std::filesystem::path(base)) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) Fail(errno, made.string());
    }
    Folder folder(base);
    for (const std::string& name : below) {
        const std::string path = folder.PathOf(name);
        if (::mkdirat(folder.Fd(), name.c_str(), 0700) != 0 && errno != EEXIST) Fail(errno, path);
        const int fd = ::openat(folder.Fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ELOOP || errno == ENOTDIR) throw FileError(FileError::Kind::NotPrivate, 0, path);
            Fail(errno, path);
        }
        Folder next(fd, path);
        struct stat info {};
        if (::fstat(fd, &info) != 0) Fail(errno, path);
        if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            throw FileError(FileError::Kind::NotPrivate, 0, path);
        folder = std::move(next);
    }
    return folder;
}

std::string Folder::PathOf(std::string_view name) const
{
    // A bare name was given for a file in the working folder: it is shown as it was given.
    if (mPath.empty() || mPath == ".") return std::string(name);
    if (mPath.back() == '/') return mPath + std::string(name);
    return mPath + "/" + std::string(name);
}

bool Folder::Look(const std::string& name, struct stat& info) const
{
    if (::fstatat(mFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return true;
    if (errno == ENOENT) return false;
    Fail(errno, PathOf(name));
}

long Folder::LongestName() const
{
    return ::fpathconf(mFd, _PC_NAME_MAX);
}

int Folder::TryMakingAFile() const
{
    const int fd = ::openat(mFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    return TryMakingANamedFile();
}

int Folder::TryMakingANamedFile(const std::function<void()>& whileMade) const
{
    static std::atomic<unsigned> counter{RandomStart()};
    const HeldSignals held;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%06x", (counter++ * 2654435761u) & 0xffffffu);
        const std::string name = std::string(".zarvik-check-") + suffix;
        const int fd = ::openat(mFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        ::close(fd);
        if (whileMade) whileMade();
        ::unlinkat(mFd, name.c_str(), 0);
        return 0;
    }
    return EEXIST;
}

PendingFile::PendingFile(const std::string& path, std::string_view text)
{
    const std::filesystem::path target(path);
    if (!target.has_filename()) throw FileError(FileError::Kind::NotAFile, EISDIR, path);
    // A folder that cannot be opened is told as the file's, as a save by the path would.
    try {
        mOwnFolder = std::make_unique<Folder>(FolderOf(target).string());
    } catch (const FileError& error) {
        throw FileError(error.GetKind(), error.Errno(), path);
    }
    mFolder = mOwnFolder.get();
    mName = target.filename().string();
    Write(text);
}

PendingFile::PendingFile(const Folder& folder, const std::string& name, std::string_view text)
    : mFolder(&folder), mName(name)
{
    Write(text);
}

void PendingFile::Write(std::string_view text)
{
    const std::string path = mFolder->PathOf(mName);
    // The name is made unique by the process and a counter, which starts at a random number so
    // that names planted in advance are not met; O_EXCL never takes over a file that is already
    // there, O_NOFOLLOW never writes through a link planted at the name, and the mode 0666 lets
    // the umask decide as for any new file.
    static std::atomic<unsigned> counter{RandomStart()};
    for (int attempt = 0; attempt < 100 && mFd < 0; ++attempt) {
        mTemp = TemporaryPrefix(mName) + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
        mFd = ::openat(mFolder->Fd(), mTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                       0666);
        // The temporary is what could not be made, and its name may be the one too long.
        if (mFd < 0 && errno != EEXIST) Fail(errno, mFolder->PathOf(mTemp));
    }
    if (mFd < 0) Fail(EEXIST, path);
    // The lock marks the file as a save in progress; a folder that takes no locks still gets
    // the file, which the age of a save in progress then protects.
    (void)::flock(mFd, LOCK_EX | LOCK_NB);

    auto fail = [&](int err) {
        ::close(mFd);
        mFd = -1;
        ::unlinkat(mFolder->Fd(), mTemp.c_str(), 0);
        Fail(err, path);
    };
    // Only the user's own file with one link hands on its mode: a file someone else planted,
    // one linked at the name from elsewhere (the user's own file made writable for another
    // purpose), or one with set-id or sticky bits would give someone else a way to rewrite it.
    struct stat old {};
    if (::fstatat(mFolder->Fd(), mName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode) &&
        old.st_uid == ::geteuid() && old.st_nlink == 1 && (old.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) == 0)
        (void)::fchmod(mFd, old.st_mode & 0777);
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t put = ::write(mFd, text.data() + written, text.size() - written);
        if (put < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        written += static_cast<std::size_t>(put);
    }
    if (::fsync(mFd) != 0) fail(errno);
}

PendingFile::~PendingFile()
{
    if (mFd < 0) return;
    ::close(mFd);
    ::unlinkat(mFolder->Fd(), mTemp.c_str(), 0);
}

void PendingFile::Commit()
{
    const std::string path = mFolder->PathOf(mName);
    if (mFd < 0) throw FileError(FileError::Kind::System, EBADF, path);
    FileHandle file(mFd);
    mFd = -1;
    auto fail = [&](int err) {
        ::unlinkat(mFolder->Fd(), mTemp.c_str(), 0);
        Fail(err, path);
    };
    if (int err = file.Close(); err != 0) fail(err);
    if (::renameat(mFolder->Fd(), mTemp.c_str(), mFolder->Fd(), mName.c_str()) != 0) fail(errno);

    // The rename itself is made durable by flushing the folder; a failure here cannot be
    // undone and the file is already complete, so it is not an error of the save.
    (void)::fsync(mFolder->Fd());
}

std::string PendingFile::LongestTemporaryName(const std::string& fileName)
{
    // The process id and the counter have at most ten digits each.
    return TemporaryPrefix(fileName) + "4294967295.4294967295.tmp";
}

void SaveFileAtomically(const std::string& path, std::string_view text)
{
    PendingFile(path, text).Commit();
}

FolderLock::FolderLock(const Folder& folder, std::chrono::milliseconds wait, const std::function<void()>& onWait,
                       std::chrono::milliseconds remindEvery, const std::function<bool()>& stopWaiting)
{
    FileHandle file(ReopenFolder(folder));
    TakeLock(file.Get(), folder.Path(), wait, onWait, remindEvery, stopWaiting);
    mFd = file.Release();
}

FolderLock::~FolderLock()
{
    if (mFd >= 0) ::close(mFd);
}

namespace {

// Opens the lock file, making it when missing. flock needs only a descriptor: where the file's
// mode refuses writing, it is opened for reading. A link is never followed, and O_NONBLOCK
// keeps a FIFO from blocking the open (it is refused as not a file).
int OpenLockFile(const std::string& path)
{
    constexpr int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | flags);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | flags);
        if (fd >= 0) return fd;
        if (errno == EISDIR) throw FileError(FileError::Kind::NotAFile, EISDIR, path);
        // A link (O_NOFOLLOW) is no lock file.
        if (errno == ELOOP) throw FileError(FileError::Kind::NotAFile, 0, path);
        if (errno != ENOENT) Fail(errno, path);
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) Fail(errno, path);
    }
    Fail(EEXIST, path);
}

} // namespace

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait, const std::function<void()>& onWait,
                   std::chrono::milliseconds remindEvery)
{
    FileHandle file(OpenLockFile(path));
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) Fail(errno, path);
    if (!S_ISREG(info.st_mode)) throw FileError(FileError::Kind::NotAFile, 0, path);

    TakeLock(file.Get(), path, wait, onWait, remindEvery, {});
    mFd = file.Release();
}

FileLock::~FileLock()
{
    if (mFd >= 0) ::close(mFd);
}

namespace {

// Whether the temporary file at the name in the folder, which is its own lock file, is provably
// abandoned (see IsAbandoned).
bool IsAbandonedTemporary(int folder, const std::string& name)
{
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(info.st_mode) ||
        info.st_uid != ::geteuid())
        return false;
    timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec - info.st_mtim.tv_sec < AbandonedAge.count())
        return false;
    // Read-write where it may be, as a lock on a network folder needs; read-only where the
    // file's mode allows no more.
    constexpr int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::openat(folder, name.c_str(), O_RDWR | flags);
    if (fd < 0 && errno == EACCES) fd = ::openat(folder, name.c_str(), O_RDONLY | flags);
    if (fd < 0) return false;
    FileHandle lock(fd);
    struct stat lockInfo {};
    if (::fstat(fd, &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode) || lockInfo.st_uid != ::geteuid()) return false;
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

} // namespace

bool IsAbandoned(const std::string& path, const std::string& lockPath)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode) || info.st_uid != ::geteuid()) return false;
    timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec - info.st_mtim.tv_sec < AbandonedAge.count())
        return false;
    // Read-write where it may be, as a lock on a network folder needs; read-only where the
    // file's mode allows no more.
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == EACCES) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT && lockPath != path;
    FileHandle lock(fd);
    struct stat lockInfo {};
    if (::fstat(fd, &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode) || lockInfo.st_uid != ::geteuid()) return false;
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void RemoveAbandonedTemporaries(const Folder& folder, const std::string& name)
{
    const std::string prefix = TemporaryPrefix(name);
    const int fd = ReopenFolder(folder);
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string found = entry->d_name;
        // "<prefix><pid>.<counter>.tmp", as PendingFile names them, and nothing else.
        if (!found.starts_with(prefix) || !found.ends_with(".tmp") || found.size() < prefix.size() + 4) continue;
        const std::string_view middle = std::string_view(found).substr(prefix.size(), found.size() - prefix.size() - 4);
        const std::size_t dot = middle.find('.');
        if (dot == std::string_view::npos || !IsCount(middle.substr(0, dot)) || !IsCount(middle.substr(dot + 1)))
            continue;
        if (IsAbandonedTemporary(folder.Fd(), found)) (void)::unlinkat(folder.Fd(), found.c_str(), 0);
    }
    ::closedir(listing);
}

void RemoveAbandonedTemporaries(const std::string& path)
{
    const std::filesystem::path target(path);
    if (!target.has_filename()) return;
    try {
        const Folder folder(FolderOf(target).string());
        RemoveAbandonedTemporaries(folder, target.filename().string());
    } catch (const FileError&) {
        // A folder that cannot be opened holds nothing this process could remove.
    }
}

} // namespace plat
