#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct stat;

// Reading and saving whole files safely: the registry store and the host's XML documents both
// keep their data this way, and each turns a FileError into its own error numbers and texts.
namespace plat {

// Why a file could not be read or saved.
class FileError : public std::runtime_error {
public:
    enum class Kind {
        System,   // a call of the system failed; Errno() says why
        NotAFile, // the path names a folder (Errno() is EISDIR), a FIFO, a device or a socket
        TooLarge, // the file holds more than the caller's limit
        Locked,   // another process held the lock for longer than the caller would wait
        Stopped,  // the caller ended the wait for a lock
        NotPrivate, // a folder that is a link, another user's, or writable by others
    };

    FileError(Kind kind, int err, const std::string& path);

    Kind GetKind() const noexcept { return mKind; }
    // The errno of the failed call (System), EISDIR for a folder, else 0.
    int Errno() const noexcept { return mErrno; }
    const std::string& Path() const noexcept { return mPath; }

private:
    Kind mKind;
    int mErrno;
    std::string mPath;
};

// Reads a whole regular file of at most maxBytes. The open never waits (a FIFO is refused as
// not a file, never waited on or read without end), and a file that is larger, or grows larger
// while it is read, is refused without holding more than the limit.
std::string ReadFileBounded(const std::string& path, std::size_t maxBytes);

// A folder opened once and kept open: every file a save makes in it, or replaces, is named
// relative to its descriptor, so that what the path of the folder leads to later (a folder
// renamed, a link put on the way) never moves a save elsewhere.
class Folder {
public:
    // Opens the folder at the path (links on the way to it are followed, as for any path);
    // raises a FileError.
    explicit Folder(const std::string& path);
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Opens the folder at base, made (0700) with every missing folder above it, and then each
    // folder below it in turn, made 0700 when missing: each of those must be the effective
    // user's own, no link, and writable by no one else (Kind::NotPrivate), so that no other
    // user can put anything in it or take it away.
    static Folder OpenPrivate(const std::string& base, const std::vector<std::string>& below);

    int Fd() const { return mFd; }
    const std::string& Path() const { return mPath; }
    // The path of a name in the folder, as messages show it.
    std::string PathOf(std::string_view name) const;
    // What stands at the name, not following a link; false when nothing does. Raises a
    // FileError when it cannot be told.
    bool Look(const std::string& name, struct stat& info) const;
    // The longest name the folder takes.
    long LongestName() const;

    // Whether the folder takes a new file, told by making one: its permissions alone say yes to
    // the superuser also where no file can be made, as in /proc or /sys. The file has no name
    // (O_TMPFILE), so that nothing is left in the folder whatever ends the process; where the
    // filesystem makes no such file, TryMakingANamedFile. Gives 0 or the errno.
    int TryMakingAFile() const;
    // The same with a named file (".zarvik-check-" + six characters), made and removed with
    // every signal that can be held back held back, so that none of them ends the process
    // between the two; whileMade is called while it stands (a test sends a signal there).
    int TryMakingANamedFile(const std::function<void()>& whileMade = {}) const;

private:
    Folder(int fd, std::string path) : mFd(fd), mPath(std::move(path)) {}
    int mFd = -1;
    std::string mPath;
};

// A new content for a file, written in full to a temporary file beside it and flushed to the
// disk, that takes the file's place only when committed: the target holds either its old or its
// new content, never a part. Preparing several files first and committing them after lets a
// caller replace them together with nothing left to fail but the renames. The temporary file is
// made in the target's folder (by its descriptor) with O_EXCL and O_NOFOLLOW, named "." + the
// target's name + "." + the process id + "." + a counter + ".tmp", and stays locked (flock)
// until it is committed, so that no cleanup takes it for abandoned; one that is not committed
// is removed with the object. The replaced file hands on its permissions only when it is a
// regular file of the effective user with one link and no set-id or sticky bit; anything else
// (a link, a file another user planted or linked there), and a new file, gets the usual ones
// (0666 less the umask).
class PendingFile {
public:
    // Writes the temporary file; raises a FileError and leaves nothing behind when it cannot.
    // The folder must outlive the object.
    PendingFile(const Folder& folder, const std::string& name, std::string_view text);
    // The same in the folder of the path, opened for it.
    PendingFile(const std::string& path, std::string_view text);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Renames the temporary file over the target; raises a FileError when it cannot, and the
    // target is then as it was.
    void Commit();

    // The longest name a temporary file of a target of that name can have.
    static std::string LongestTemporaryName(const std::string& fileName);

private:
    void Write(std::string_view text);

    std::unique_ptr<Folder> mOwnFolder;
    const Folder* mFolder = nullptr;
    std::string mName;
    std::string mTemp;
    int mFd = -1;
};

// Saves the text atomically: a PendingFile committed at once.
void SaveFileAtomically(const std::string& path, std::string_view text);

// An exclusive lock (flock) of a folder, taken on a descriptor of its own, held while the
// object lives: saves in one folder take turns by it, without a lock file that anyone could
// plant, link or hold open. Every user who may open the folder can take it; it goes with its
// holder, whichever way that ends.
class FolderLock {
public:
    // While another holds it, waits at most the time, calling onWait when the waiting begins and
    // then every remindEvery (never again when zero), and ends the wait at once when stopWaiting
    // says so (it is asked at least every 20 ms, and at once after a signal). Raises a FileError:
    // Locked when the time ran out, Stopped when stopWaiting ended the wait, System when the
    // folder takes no lock.
    explicit FolderLock(const Folder& folder, std::chrono::milliseconds wait = std::chrono::milliseconds(0),
                        const std::function<void()>& onWait = {},
                        std::chrono::milliseconds remindEvery = std::chrono::milliseconds(0),
                        const std::function<bool()>& stopWaiting = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int mFd = -1;
};

// An exclusive lock (flock) on a lock file, held while the object lives. Processes that take
// the lock of one file take turns; the lock goes with its holder, whichever way it ends.
class FileLock {
public:
    // Takes the lock on the file at the path, made when missing (mode 0666 less the umask; one
    // that cannot be opened for writing is opened for reading, which is all a lock needs).
    // While another holds it, waits at most the time, calling onWait when the waiting begins
    // and then every remindEvery (never again when zero); raises a FileError (Locked when the
    // time ran out, NotAFile for a folder, a link, a FIFO, a device or a socket).
    explicit FileLock(const std::string& path, std::chrono::milliseconds wait = std::chrono::milliseconds(0),
                      const std::function<void()>& onWait = {},
                      std::chrono::milliseconds remindEvery = std::chrono::milliseconds(0));
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int mFd = -1;
};

// How long after its last change a file or folder that a process leaves behind while it works
// (a temporary file of a save, a scratch folder) may still belong to a process at work.
constexpr std::chrono::seconds AbandonedAge{600};

// Whether what another process left at the path is provably abandoned and may be removed: it
// belongs to the effective user, it has not changed for AbandonedAge, and nobody holds the lock
// of the lock file (the path itself for a temporary file; a lock file that does not exist is
// held by nobody). Whether that process still runs is not asked: a process of another PID
// namespace, or of another computer on a shared folder, cannot be seen. Anything that cannot be
// told is not abandoned.
bool IsAbandoned(const std::string& path, const std::string& lockPath);

// Removes the temporary files of PendingFile saves of the name in the folder that were killed
// before they could commit or remove them, those that are abandoned (IsAbandoned), and nothing
// else.
void RemoveAbandonedTemporaries(const Folder& folder, const std::string& name);
// The same for the file at the path.
void RemoveAbandonedTemporaries(const std::string& path);

} // namespace plat
