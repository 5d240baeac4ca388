#include "platform/serial/PortHold.h"

#include "platform/base/HeldSignals.h"

#include "platform/serial/SerialErrors.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

[[noreturn]] void RaiseOpenFailure(int error, const std::string& path)
{
    throw SerialOpenError(ClassifyOpenErrno(error), path);
}

// ---- What a signal that ends the process leaves behind ----------------------------------------
//
// A handler may only touch plain memory and make system calls, so the holds keep what it needs in
// a fixed table: each hold's descriptor, whether it set exclusive mode, and its lock file.

// The signals whose default action ends the process and that a person or the system sends to
// end it (SIGABRT: abort after an uncaught error).
constexpr int kLeavingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT};
constexpr int kSlots = 16;

struct Slot {
    volatile sig_atomic_t used = 0;
    volatile sig_atomic_t fd = -1;
    volatile sig_atomic_t exclusive = 0;
    char lockFile[PATH_MAX] = {};
};

Slot gSlots[kSlots];
// The process that made the table: a child forked from it holds nothing.
volatile sig_atomic_t gSlotOwner = 0;
bool gHandled[std::size(kLeavingSignals)] = {};

void CleanUp()
{
    if (::getpid() != gSlotOwner) return;
    for (Slot& slot : gSlots) {
        if (!slot.used) continue;
        if (slot.exclusive && slot.fd >= 0) ::ioctl(slot.fd, TIOCNXCL);
        if (slot.lockFile[0] != '\0') ::unlink(slot.lockFile);
    }
}

// Cleans up and lets the signal do what it does by default, so that the process ends as it
// would have.
extern "C" void OnLeavingSignal(int signal)
{
    const int savedErrno = errno;
    CleanUp();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = savedErrno;
}

// Holds the leaving signals back while it lives: a lock file is made and entered in the table,
// or removed and taken out of it, as one step that no signal comes between.
class SignalsHeld : public HeldSignals {
public:
    SignalsHeld() : HeldSignals(kLeavingSignals) {}
};

// Catches the leaving signals that would end the process by default, while any hold lives. A
// signal that the program handles or ignores itself is left to it: the program then ends by its
// own way, on which its holds end and clean up.
void CatchLeavingSignals(bool catchThem)
{
    for (std::size_t i = 0; i < std::size(kLeavingSignals); ++i) {
        struct sigaction current {};
        if (::sigaction(kLeavingSignals[i], nullptr, &current) != 0) continue;
        const bool ours = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == OnLeavingSignal;
        if (catchThem && !gHandled[i] && !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) {
            struct sigaction action {};
            action.sa_handler = OnLeavingSignal;
            ::sigemptyset(&action.sa_mask);
            ::sigaction(kLeavingSignals[i], &action, nullptr);
            gHandled[i] = true;
        } else if (!catchThem && gHandled[i]) {
            if (ours) ::signal(kLeavingSignals[i], SIG_DFL);
            gHandled[i] = false;
        }
    }
}

int TakeSlot()
{
    for (int i = 0; i < kSlots; ++i) {
        if (gSlots[i].used) continue;
        gSlots[i].fd = -1;
        gSlots[i].exclusive = 0;
        gSlots[i].lockFile[0] = '\0';
        gSlots[i].used = 1;
        gSlotOwner = ::getpid();
        return i;
    }
    // More devices held at once than the table has room for: such a hold is cleaned up only on
    // the ordinary ways out.
    return -1;
}

// ---- The process's holds ----------------------------------------------------------------------

struct Holds {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<PortHold>> byDevice;
    int live = 0;
};

Holds& TheHolds()
{
    static Holds holds;
    return holds;
}

// Which device a path names, whatever path leads to it: its device number for a device.
std::string DeviceKey(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) RaiseOpenFailure(errno, path);
    if (S_ISCHR(info.st_mode)) return "c" + std::to_string(info.st_rdev);
    return "f" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

std::function<void(const std::string&)>& NoticeHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

// Tells, once a process, that the port is held without a lock file, and why.
void NoLockFile(const std::string& why, int error)
{
    static bool told = false;
    if (told) return;
    told = true;
    const std::string text =
        why + " (" + std::strerror(error) + "); programs that only keep lock files are not kept off the port";
    if (NoticeHandler()) {
        NoticeHandler()(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

// ---- UUCP lock files --------------------------------------------------------------------------

// The PID that a lock file holds: ASCII digits, blanks around them and a newline allowed; 0
// when it holds none.
pid_t ParsePid(const std::string& text)
{
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return 0;
    long long pid = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        if (digits >= 10) return 0;
        pid = pid * 10 + (text[i] - '0');
    }
    if (digits == 0 || text.find_first_not_of(" \t\r\n", i) != std::string::npos) return 0;
    return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

bool Alive(pid_t pid)
{
    // Another user's process cannot be signalled, but it is there.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// What an existing lock file says: the live process that holds it (a PID), that it cannot be
// read (-1), or that it is stale or no lock file at all (0). A file planted in its place that
// is not a regular file, or a link, is no lock file.
pid_t LockHolder(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    // One that is there but cannot be read may be a live process's; a folder that cannot be
    // searched holds none that this program could see, nor can it make one.
    if (fd < 0) return errno == EACCES && ::lstat(file.c_str(), &info) == 0 ? -1 : 0;
    char text[64];
    ssize_t n = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) n = ::read(fd, text, sizeof text);
    ::close(fd);
    if (n <= 0) return 0;
    const pid_t pid = ParsePid(std::string(text, static_cast<std::size_t>(n)));
    // A lock file with this process's number is left by an earlier process that had it: the
    // device is not in this process's table of holds.
    if (pid <= 0 || pid == ::getpid() || !Alive(pid)) return 0;
    return pid;
}

std::string PidText()
{
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    return text;
}

// Whether the file holds this process's number, that is, is still the one it made.
bool OwnLockFile(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    char text[64];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    return n > 0 && ParsePid(std::string(text, static_cast<std::size_t>(n))) == ::getpid();
}

} // namespace

std::string PortHold::LockFolder()
{
    const char* folder = std::getenv("ZARVIK_LOCK_DIR");
    return folder && *folder ? folder : "/run/lock";
}

std::string PortHold::LockFileName(const std::string& path)
{
    std::string name = path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) name = resolved;
    if (name.rfind("/dev/", 0) == 0) {
        name.erase(0, 5);
    } else if (const auto slash = name.rfind('/'); slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return "LCK.." + name;
}

void PortHold::SetNoticeHandler(std::function<void(const std::string&)> handler)
{
    NoticeHandler() = std::move(handler);
}

PortHold::PortHold(std::string path, std::string key) : mPath(std::move(path)), mKey(std::move(key))
{
    {
        SignalsHeld held;
        mSlot = TakeSlot();
    }
    // Caught from before anything is taken, so that no signal leaves a lock file behind.
    Holds& holds = TheHolds();
    std::lock_guard lock(holds.mutex);
    if (holds.live++ == 0) CatchLeavingSignals(true);
}

std::shared_ptr<PortHold> PortHold::Take(const std::string& path)
{
    const std::string key = DeviceKey(path);
    Holds& holds = TheHolds();
    {
        std::lock_guard lock(holds.mutex);
        if (auto existing = holds.byDevice[key].lock()) return existing;
    }
    std::shared_ptr<PortHold> hold(new PortHold(path, key));
    hold->OpenLine();

    // The lock file of a UUCP program: one of a live process refuses the device; a stale one (its
    // process gone) is removed, and this program's own is made in its place.
    const std::string folder = LockFolder();
    const std::string file = folder + "/" + LockFileName(path);
    for (int attempt = 0; hold->mLockFile.empty(); ++attempt) {
        // Made anew each time it was found stale: another program is taking the device now.
        if (attempt == 3) throw PortInUseError(0, path, "its lock file " + file + " is being made");
        const pid_t holder = LockHolder(file);
        if (holder > 0) throw PortInUseError(0, path, "process " + std::to_string(holder) + " holds its lock file " + file);
        if (holder < 0) throw PortInUseError(0, path, "its lock file " + file + " cannot be read");
        if (::unlink(file.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
            const int error = errno;
            NoLockFile("cannot remove the stale lock file " + file, error);
            break;
        }
        int fd = -1;
        {
            SignalsHeld held;
            fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0) {
                hold->mLockFile = file;
                if (hold->mSlot >= 0 && file.size() < PATH_MAX) {
                    std::memcpy(gSlots[hold->mSlot].lockFile, file.c_str(), file.size() + 1);
                }
            }
        }
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            const int error = errno;
            NoLockFile("cannot make a lock file in " + folder, error);
            break;
        }
        // Readable by everyone, whatever the umask: other programs read who holds the line.
        ::fchmod(fd, 0644);
        const std::string pid = PidText();
        const ssize_t written = ::write(fd, pid.data(), pid.size());
        // A short write is a full disk's.
        const int error = written < 0 ? errno : ENOSPC;
        ::close(fd);
        if (written != static_cast<ssize_t>(pid.size())) {
            NoLockFile("cannot write the lock file " + file, error);
            SignalsHeld held;
            ::unlink(file.c_str());
            hold->mLockFile.clear();
            if (hold->mSlot >= 0) gSlots[hold->mSlot].lockFile[0] = '\0';
            break;
        }
    }

    // Exclusive use besides: a second open of the device by anyone without privileges fails with
    // EBUSY, whether or not that program takes the lock.
    if (::ioctl(hold->mFd, TIOCEXCL) != 0) RaiseOpenFailure(errno, path);
    hold->mExclusive = true;
    if (hold->mSlot >= 0) gSlots[hold->mSlot].exclusive = 1;

    std::lock_guard lock(holds.mutex);
    holds.byDevice[key] = hold;
    return hold;
}

// Opens the line and takes its advisory lock. Another program's hold by either refuses the
// device before anything is changed or written; so does exclusive mode that another program
// set, which does not keep out root but is asked for.
void PortHold::OpenLine()
{
    const int fd = ::open(mPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A terminal that another program put to exclusive use refuses anyone without privileges.
    if (fd < 0 && errno == EBUSY) throw PortInUseError(0, mPath);
    if (fd < 0) RaiseOpenFailure(errno, mPath);
    // From here the descriptor is the hold's, and closed with it whatever is raised.
    mFd = fd;
    if (mSlot >= 0) gSlots[mSlot].fd = fd;
    if (!::isatty(fd)) RaiseOpenFailure(ENOTTY, mPath);
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        // Exclusive mode that this hold set on this very device and could not give up, as its
        // descriptor had hung up, is its own still; any other is another program's.
        if (!mExclusiveLeft || DeviceKey(mPath) != mKey) throw PortInUseError(0, mPath);
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) throw PortInUseError(0, mPath);
        RaiseOpenFailure(errno, mPath);
    }
}

void PortHold::CloseLine()
{
    if (mFd < 0) return;
    {
        SignalsHeld held;
        mExclusiveLeft = mExclusive && ::ioctl(mFd, TIOCNXCL) != 0;
        mExclusive = false;
        if (mSlot >= 0) {
            gSlots[mSlot].exclusive = 0;
            gSlots[mSlot].fd = -1;
        }
    }
    ::flock(mFd, LOCK_UN);
    ::close(mFd);
    mFd = -1;
}

int PortHold::OpenChannel()
{
    if (mChannelOpen) throw PortInUseError(0, mPath);
    pollfd line{mFd, POLLIN, 0};
    if (mFd < 0 || (::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)) {
        // The line hung up: what the old descriptor held is gone with the device, and the device
        // there now is taken as anew. The lock file stays this program's meanwhile.
        CloseLine();
        OpenLine();
        if (::ioctl(mFd, TIOCEXCL) != 0) RaiseOpenFailure(errno, mPath);
        mExclusive = true;
        mExclusiveLeft = false;
        if (mSlot >= 0) gSlots[mSlot].exclusive = 1;
    }
    const int fd = ::fcntl(mFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) RaiseOpenFailure(errno, mPath);
    mChannelOpen = true;
    return fd;
}

PortHold::~PortHold()
{
    CloseLine();
    {
        SignalsHeld held;
        // Only this program's own: a file that another program made in its place is theirs.
        if (!mLockFile.empty() && OwnLockFile(mLockFile)) ::unlink(mLockFile.c_str());
        if (mSlot >= 0) gSlots[mSlot].used = 0;
    }
    Holds& holds = TheHolds();
    std::lock_guard lock(holds.mutex);
    auto it = holds.byDevice.find(mKey);
    if (it != holds.byDevice.end() && it->second.expired()) holds.byDevice.erase(it);
    if (--holds.live == 0) CatchLeavingSignals(false);
}

} // namespace plat
