/*
 * Drives a termios serial line in raw mode for the event loop. Open takes the process's PortHold
 * for the path, gets a channel descriptor from it, applies the settings and flushes both queues.
 * Start then watches the descriptor for input and passes each batch read to the data handler.
 * Writes go to a bounded pending buffer, which is written at once and then on POLLOUT turns for
 * whatever the driver did not take. A failed read or write marks the line lost, which stops both
 * watches and makes later writes raise. Close gives the channel back to the hold.
 */
#include "platform/serial/TermiosDevice.h"

#include "platform/base/ComError.h"
#include "platform/serial/PortHold.h"
#include "platform/serial/SerialErrors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace plat {

namespace {

// Keeps the output queue bounded: a line that takes nothing for this long is not draining.
constexpr size_t kMaxPendingOutput = 64 * 1024;

// A rate missing from this table gives B0 rather than raising.
speed_t SpeedOf(int baud)
{
    switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

// Used only while opening, so that a failure of tcgetattr or tcsetattr is reported like a failed
// open. For example, ENOTTY on a file that is not a terminal gives 8015, "Not a serial port".
[[noreturn]] void RaiseOpenFailure(int error, const std::string& path)
{
    throw SerialOpenError(ClassifyOpenErrno(error), path);
}

} // namespace

std::unique_ptr<TermiosDevice> TermiosDevice::Open(const std::string& path, const LineSettings& settings)
{
    // The command's hold when it took one for its whole run, else one for this channel alone.
    std::shared_ptr<PortHold> hold = PortHold::Take(path);
    // The hold is taken before the descriptor, so the device is held against other programs before
    // anything is applied or flushed.
    const int fd = hold->OpenChannel();
    std::unique_ptr<TermiosDevice> device(new TermiosDevice(hold, fd));
    // If this throws, the unique_ptr destroys the device, and its destructor's Close gives the
    // channel back to the hold.
    device->Apply(settings, true);
    ::tcflush(fd, TCIOFLUSH);
    return device;
}

TermiosDevice::TermiosDevice(std::shared_ptr<PortHold> hold, int fd)
    : mFd(fd), mPath(hold->Path()), mHold(std::move(hold))
{
    Loop();
    // Kept as a weak reference. Start and FlushPending add no watch once the loop is gone.
    mLoop = CurrentLoopPtr();
}

TermiosDevice::~TermiosDevice()
{
    Close();
}

void TermiosDevice::Apply(const LineSettings& settings, bool raiseAsOpen)
{
    termios tio{};
    if (::tcgetattr(mFd, &tio) != 0) {
        if (raiseAsOpen) RaiseOpenFailure(errno, mPath);
        throw ComError(serr::CannotSetCommState, serr::Source, "Could not read comm state: " + mPath);
    }
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines and CREAD turns the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    // Every framing bit is cleared first, so each switch below sets exactly one combination.
    // Clearing CRTSCTS turns hardware flow control off.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
#ifdef CMSPAR
    tio.c_cflag &= ~CMSPAR;
#endif
    switch (settings.dataBits) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    // Any data-bit count other than 5, 6 or 7 becomes 8.
    default: tio.c_cflag |= CS8; break;
    }
    switch (settings.parity) {
    case 'E': tio.c_cflag |= PARENB; break;
    case 'O': tio.c_cflag |= PARENB | PARODD; break;
#ifdef CMSPAR
    // Mark and space parity need CMSPAR; without it, 'M' and 'S' fall to the default of no parity.
    case 'M': tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 'S': tio.c_cflag |= PARENB | CMSPAR; break;
#endif
    default: break;
    }
    // A value above 2 sets two stop bits; 2 or less leaves one.
    if (settings.stopBitsTwice > 2) tio.c_cflag |= CSTOPB;
    // Software flow control is off, so XON and XOFF bytes pass through as data.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN and VTIME both 0, a read returns at once with whatever is queued, or 0 when
    // nothing is. OnReadable relies on this.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = SpeedOf(settings.baud);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(mFd, TCSANOW, &tio) != 0) {
        if (raiseAsOpen) RaiseOpenFailure(errno, mPath);
        throw ComError(serr::CannotSetCommState, serr::Source,
                       "Could not set comm state " + settings.ToString() + ": " + mPath);
    }
}

void TermiosDevice::Start(DataHandler onData)
{
    mOnData = std::move(onData);
    auto loop = mLoop.lock();
    // The handler is stored even when no watch is set: on a closed or lost line, or when there is
    // no loop.
    if (mFd < 0 || !mLost.empty() || !loop) return;
    mReadWatch = loop->WatchFd(mFd, [this] { OnReadable(); }, POLLIN);
}

void TermiosDevice::Configure(const LineSettings& settings)
{
    if (mFd < 0) return;
    Apply(settings, false);
}

void TermiosDevice::Write(std::string_view bytes)
{
    if (mFd < 0 || bytes.empty()) return;
    if (!mLost.empty()) {
        throw ComError(serr::DeviceUnavailable, serr::Source, "Device unavailable (" + mLost + "): " + mPath);
    }
    // For example, with 60 KiB pending, an 8 KiB write would pass 64 KiB, so it raises and queues
    // none of its bytes.
    if (mPending.size() + bytes.size() > kMaxPendingOutput) {
        throw ComError(serr::DeviceUnavailable, serr::Source, "Device unavailable (output is not draining): " + mPath);
    }
    mPending.append(bytes);
    FlushPending();
}

void TermiosDevice::FlushPending()
{
    while (!mPending.empty()) {
        ssize_t n = ::write(mFd, mPending.data(), mPending.size());
        if (n > 0) {
            // A partial write drops only the bytes taken, and the loop tries the rest again.
            mPending.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // A write that returns 0 sets no errno, so EIO stands in for it.
        MarkLost(n < 0 ? errno : EIO);
        return;
    }
    if (mPending.empty()) {
        StopWriteWatch();
    } else if (!mWriteWatching) {
        if (auto loop = mLoop.lock()) {
            mWriteWatching = true;
            mWriteWatch = loop->WatchFd(mFd, [this] { OnWritable(); }, POLLOUT);
        }
    }
}

void TermiosDevice::StopWriteWatch()
{
    mWriteWatch.Stop();
    mWriteWatching = false;
}

void TermiosDevice::OnWritable()
{
    FlushPending();
}

void TermiosDevice::OnReadable()
{
    char buffer[4096];
    std::string received;
    while (true) {
        ssize_t n = ::read(mFd, buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, static_cast<size_t>(n));
            // Each turn delivers at most about 64 KiB, so a steady stream cannot hold the loop.
            // The rest is read when the descriptor is next reported readable.
            if (received.size() >= 64 * 1024) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n == 0) {
            // In raw mode without a minimum count a read of an empty queue gives 0, so 0 alone
            // means "nothing more". But a descriptor reported readable with nothing to read is
            // a hung-up line (an adapter pulled out), which answers every request with EIO.
            termios probe{};
            if (received.empty() && ::tcgetattr(mFd, &probe) != 0) MarkLost(errno);
            break;
        }
        // The device went away (the other end of a pseudo-terminal closed). Stop watching, or
        // poll would report it forever.
        MarkLost(errno);
        break;
    }
    // Bytes read before a failure are still delivered, even though the line has just been marked
    // lost.
    if (!received.empty() && mOnData) {
        // The copy keeps the handler alive even if it closes the device, which sets mOnData to
        // null.
        auto onData = mOnData;
        onData(received);
    }
}

void TermiosDevice::MarkLost(int error)
{
    // A non-empty mLost means lost: Condition reports "Port lost" and Write raises with this text.
    mLost = std::strerror(error);
    mReadWatch.Stop();
    StopWriteWatch();
    // Pending output cannot be sent on a lost line, so it is dropped.
    mPending.clear();
}

void TermiosDevice::DiscardInput()
{
    // Only the kernel's input queue is flushed here; SerialPort clears its own buffer.
    if (mFd >= 0) ::tcflush(mFd, TCIFLUSH);
}

void TermiosDevice::DiscardOutput()
{
    // Both the bytes pending in this process and those in the kernel's output queue are discarded.
    mPending.clear();
    StopWriteWatch();
    if (mFd >= 0) ::tcflush(mFd, TCOFLUSH);
}

std::string TermiosDevice::Condition() const
{
    return mLost.empty() ? std::string() : std::string(serr::StatusLost);
}

void TermiosDevice::Close()
{
    // Close can run twice, explicitly and then from the destructor, and the second run returns
    // here.
    if (mFd < 0) return;
    mReadWatch.Stop();
    StopWriteWatch();
    mPending.clear();
    // The lock, exclusive mode and the lock file are the hold's, and stay with it.
    ::close(mFd);
    mFd = -1;
    // The hold is marked free before this channel drops its share. When no other owner remains,
    // the hold ends.
    mHold->CloseChannel();
    mHold.reset();
    // Releasing the callback also releases whatever it captured.
    mOnData = nullptr;
}

} // namespace plat
