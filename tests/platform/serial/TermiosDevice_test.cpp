// Real-time tests of the termios backend on a pseudo-terminal. Each wait is bounded.
#include "platform/serial/TermiosDevice.h"

#include "platform/base/ComError.h"
#include "platform/loop/EventLoop.h"
#include "platform/serial/PortMap.h"
#include "platform/serial/SerialErrors.h"
#include "platform/serial/SerialPort.h"
#include "platform/serial/PortHold.h"
#include "support/PtyPair.h"
#include "support/TempFolder.h"
#include "support/WithoutPrivileges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether another open of the device would find it in exclusive mode: -1 when it cannot be asked.
int ExclusiveMode(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int set = -1;
    if (fd >= 0) {
        ::ioctl(fd, TIOCGEXCL, &set);
        ::close(fd);
    }
    return set;
}

// Whether another open of the device gets its advisory lock now.
bool Lockable(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

// A lock file's content by the UUCP convention: the PID as ten characters and a newline.
std::string LockText(pid_t pid)
{
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

// The lock file that programs keeping UUCP lock files look for: /dev/pts/3 is LCK..pts_3.
std::string LockFileOf(const std::string& folder, const std::string& device)
{
    std::string name = device.substr(std::string("/dev/").size());
    std::replace(name.begin(), name.end(), '/', '_');
    return folder + "/LCK.." + name;
}

// A process of this test's that lives until the object ends: a live holder of lock files that
// is not this process.
class OtherProcess {
public:
    OtherProcess()
    {
        mPid = ::fork();
        if (mPid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~OtherProcess() { End(); }
    pid_t Pid() const { return mPid; }
    // Ends it; its number then names no process.
    void End()
    {
        if (mPid <= 0 || mEnded) return;
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
        mEnded = true;
    }

private:
    pid_t mPid = -1;
    bool mEnded = false;
};

class TermiosPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's own folder of lock files.
        ::setenv("ZARVIK_LOCK_DIR", locks.Path().c_str(), 1);
        plat::SetLoop(std::make_shared<plat::EventLoop>(plat::MakeSystemClock()));
        plat::PortMap::SetOverride(21, pty.SlavePath());
        port = std::make_unique<plat::SerialPort>();
        port->SetCommPort(21);
    }

    void TearDown() override
    {
        port.reset();
        plat::PortMap::ClearOverrides();
        plat::SetLoop(nullptr);
        ::unsetenv("ZARVIK_LOCK_DIR");
    }

    std::string LockFile() const { return LockFileOf(locks.Path(), pty.SlavePath()); }

    // The port writes a line and reads the answer that the device sends.
    void ExpectAnExchange()
    {
        port->SetOutput("LOC\r");
        EXPECT_EQ(pty.ReceiveLine("\r"), "LOC\r");
        pty.Send("OK\r\n");
        ASSERT_TRUE(WaitForCount(4));
        EXPECT_EQ(port->Input(), "OK\r\n");
    }

    bool WaitForCount(size_t count)
    {
        return ztesting::PtyPair::PumpUntil([&] { return port->InBufferCount() >= count; });
    }

    ztesting::TempFolder locks{"zarvik-locks"};
    ztesting::PtyPair pty;
    std::unique_ptr<plat::SerialPort> port;
};

TEST_F(TermiosPort, OpensFlushedAndExchangesLines)
{
    pty.Send("stale bytes");
    port->SetPortOpen(true);
    EXPECT_EQ(port->StatusText(), "Connected");

    port->SetOutput("LOC\n\r");
    EXPECT_EQ(pty.ReceiveLine("\r"), "LOC\n\r");

    pty.Send("OK\r\n");
    ASSERT_TRUE(WaitForCount(4));
    EXPECT_EQ(port->Input(), "OK\r\n");
}

TEST_F(TermiosPort, RawLineWithTheSettingsAndASpeedChangeWhileOpen)
{
    port->SetSettings("2400,N,8,1");
    port->SetPortOpen(true);
    ASSERT_TRUE(pty.SlaveSettings().has_value());
    EXPECT_EQ(pty.SlaveSettings()->ToString(), "2400,N,8,1");

    // A pseudo-terminal keeps the speed and the stop bits (it forces 8 bits without parity).
    port->SetSettings("9600,N,8,2");
    EXPECT_EQ(pty.SlaveSettings()->ToString(), "9600,N,8,2");

    // Raw mode: control characters pass unchanged in both directions.
    port->SetOutput(std::string("\x03\x11\r\n", 4));
    EXPECT_EQ(pty.ReceiveUntil([](const std::string& s) { return s.size() >= 4; }), std::string("\x03\x11\r\n", 4));
    pty.Send(std::string("\x04\x13\r", 3));
    ASSERT_TRUE(WaitForCount(3));
    EXPECT_EQ(port->Input(), std::string("\x04\x13\r", 3));
}

TEST_F(TermiosPort, SecondOpenOfTheDeviceIsUnavailable)
{
    // As root too: the refusal is the one an unprivileged user meets.
    ztesting::WithoutPrivileges unprivileged;
    ASSERT_TRUE(unprivileged.Dropped());
    port->SetPortOpen(true);
    plat::PortMap::SetOverride(22, pty.SlavePath());
    plat::SerialPort second;
    second.SetCommPort(22);
    EXPECT_THROW(second.SetPortOpen(true), plat::ComError);
    EXPECT_EQ(second.StatusText(), "Port unavailable");
    // Closing gives up exclusive use for the next program, even though the device stays open.
    port->SetPortOpen(false);
    second.SetPortOpen(true);
    EXPECT_EQ(second.StatusText(), "Connected");
}

// One program on a line, by every convention that programs on a serial line keep: another
// program's advisory lock (flock, which keeps out root as well), its exclusive mode (which refuses
// the open of anyone without privileges with EBUSY, and which root asks for) and its UUCP lock
// file. Whoever holds the device by one of them, through a port of this process or by a
// descriptor or a file of its own, refuses this program's open and its check before the line is
// changed or written, with the port and the device named (and the process, when a lock file names
// it), and every refusal watch hears it; the holder's exclusive mode is left as it set it. Once
// given back, the device opens, and is then held in turn.
TEST_F(TermiosPort, ADeviceHeldByAnotherOpenIsRefusedBeforeAnythingIsWritten)
{
    plat::PortMap::SetOverride(22, pty.SlavePath());
    const std::string line = "port 22 (" + pty.SlavePath() + ") is in use by another program";
    OtherProcess other;
    struct Holder {
        const char* name;
        std::function<void()> take;
        std::function<void()> give;
        // What the refusal says of the holder, after the line.
        std::string says;
        // Whether this program opens without privileges.
        bool unprivileged = false;
    };
    int held = -1;
    const auto openHeld = [&] {
        held = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(held, 0);
    };
    const auto setExclusive = [&] {
        openHeld();
        ASSERT_EQ(::ioctl(held, TIOCEXCL), 0);
    };
    const auto clearExclusive = [&] {
        ::ioctl(held, TIOCNXCL);
        ::close(held);
    };
    const Holder holders[] = {
        {"a port", [&] { port->SetPortOpen(true); }, [&] { port->SetPortOpen(false); }, ""},
        {"a locked descriptor",
         [&] {
             openHeld();
             ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
         },
         [&] { ::close(held); }, ""},
        {"exclusive mode, asked for by root", setExclusive, clearExclusive, ""},
        {"exclusive mode, refusing the open", setExclusive, clearExclusive, "", true},
        {"a lock file of a live process", [&] { ztesting::WriteAll(LockFile(), LockText(other.Pid())); },
         [&] { ::unlink(LockFile().c_str()); },
         " (process " + std::to_string(other.Pid()) + " holds its lock file " + LockFile() + ")"},
    };
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.name);
        // The line starts at the holder's speed.
        port->SetSettings("2400,N,8,1");
        port->SetPortOpen(true);
        port->SetPortOpen(false);
        holder.take();
        const std::string settings = pty.SlaveSettings()->ToString();
        const int exclusiveBefore = ExclusiveMode(pty.SlavePath());
        const std::string lockFileBefore = ztesting::ReadAll(LockFile());

        plat::PortRefusalWatch watch;
        plat::SerialPort second;
        second.SetCommPort(22);
        second.SetSettings("4800,N,8,2");
        {
            std::optional<ztesting::WithoutPrivileges> unprivileged;
            if (holder.unprivileged) {
                unprivileged.emplace();
                ASSERT_TRUE(unprivileged->Dropped());
            }
            try {
                second.SetPortOpen(true);
                ADD_FAILURE() << "the second open was not refused";
            } catch (const plat::PortInUseError& error) {
                EXPECT_EQ(error.Description(), line + holder.says);
                EXPECT_EQ(error.Number(), plat::serr::DeviceUnavailable);
                EXPECT_EQ(error.Port(), 22);
                EXPECT_EQ(error.Device(), pty.SlavePath());
            }
            EXPECT_FALSE(second.PortOpen());
            EXPECT_EQ(second.StatusText(), "Port unavailable");
            try {
                plat::SerialPort::CheckFree(22);
                ADD_FAILURE() << "the check passed a held device";
            } catch (const plat::PortInUseError& error) {
                EXPECT_EQ(error.Description(), line + holder.says);
            }
        }
        ASSERT_EQ(watch.Refusals().size(), 1u);
        EXPECT_EQ(watch.Refusals()[0].Description(), line + holder.says);
        // Nothing reached the line, its settings are the holder's, and so are its exclusive
        // mode and its lock file.
        EXPECT_EQ(pty.ReceiveFor(std::chrono::milliseconds(50)), "");
        EXPECT_EQ(pty.SlaveSettings()->ToString(), settings);
        EXPECT_EQ(ExclusiveMode(pty.SlavePath()), exclusiveBefore);
        EXPECT_EQ(ztesting::ReadAll(LockFile()), lockFileBefore);

        holder.give();
        EXPECT_NO_THROW(plat::SerialPort::CheckFree(22));
        // The check took nothing with it: the device opens, and is then held in turn.
        second.SetPortOpen(true);
        EXPECT_EQ(second.StatusText(), "Connected");
        EXPECT_THROW(port->SetPortOpen(true), plat::PortInUseError);
        second.SetPortOpen(false);
        EXPECT_EQ(watch.Refusals().size(), 2u);
        EXPECT_EQ(ExclusiveMode(pty.SlavePath()), 0);
    }
}

// A hold keeps the line from its taking to its end, whether a channel is open or not: another
// program meets its advisory lock, its exclusive mode and its lock file (this process's PID by
// the convention) between the channels as during them, and the channels that open and close
// meanwhile share it and exchange as ever. At its end each of them is given back. A channel
// opened without a hold holds the line by the same three for as long as it is open.
TEST_F(TermiosPort, AHoldKeepsTheLineBetweenItsChannels)
{
    const auto expectHeld = [&](bool held) {
        EXPECT_EQ(Lockable(pty.SlavePath()), !held);
        EXPECT_EQ(ExclusiveMode(pty.SlavePath()), held ? 1 : 0);
        EXPECT_EQ(ztesting::ReadAll(LockFile()), held ? LockText(::getpid()) : "");
    };
    auto hold = plat::SerialPort::Hold(21);
    ASSERT_NE(hold, nullptr);
    expectHeld(true);
    // The second check of this process shares the hold.
    EXPECT_EQ(plat::SerialPort::Hold(21), hold);
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        pty.Send("between channels");
        port->SetPortOpen(true);
        expectHeld(true);
        ExpectAnExchange();
        port->SetPortOpen(false);
        expectHeld(true);
    }
    hold.reset();
    expectHeld(false);

    port->SetPortOpen(true);
    expectHeld(true);
    port->SetPortOpen(false);
    expectHeld(false);
}

// A line that hangs up while it is held (an adapter pulled out and put back between two tests)
// is opened again by the next channel, with the same checks, and is held as before.
TEST_F(TermiosPort, AHungUpLineIsOpenedAgainByTheNextChannel)
{
    auto hold = plat::SerialPort::Hold(21);
    ASSERT_NE(hold, nullptr);
    port->SetPortOpen(true);
    port->SetPortOpen(false);
    const int line = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(line, 0);
    // Hanging up a terminal takes the superuser.
    const bool hungUp = ::ioctl(line, TIOCVHANGUP) == 0;
    ::close(line);
    if (!hungUp) GTEST_SKIP() << "the line cannot be hung up here";

    port->SetPortOpen(true);
    EXPECT_EQ(port->StatusText(), "Connected");
    ExpectAnExchange();
    port->SetPortOpen(false);
    EXPECT_FALSE(Lockable(pty.SlavePath()));
    EXPECT_EQ(ExclusiveMode(pty.SlavePath()), 1);
    EXPECT_EQ(ztesting::ReadAll(LockFile()), LockText(::getpid()));
    hold.reset();
    EXPECT_TRUE(Lockable(pty.SlavePath()));
    EXPECT_EQ(ExclusiveMode(pty.SlavePath()), 0);
}

// The lock files of programs that keep only the UUCP convention, as they may find them: one of a
// live process (its PID as ten characters and a newline, or written plainly) refuses the device
// and is left as it is; one whose process is gone, or that holds no PID, or this process's own
// number (left by an earlier process that had it) is stale and is removed, and this program's
// own takes its place while it holds the device, and is gone at the end. A link planted in its
// place is not followed.
TEST_F(TermiosPort, LockFilesOfOtherProgramsAreHonouredAndStaleOnesRemoved)
{
    OtherProcess live;
    OtherProcess gone;
    gone.End();
    const std::string elsewhere = locks.File("elsewhere");
    struct Case {
        const char* name;
        std::string text; // the lock file's content
        bool link;        // a link to a file that holds the text instead
        bool refused;
    };
    const Case cases[] = {
        {"a live process", LockText(live.Pid()), false, true},
        {"a live process, written plainly", std::to_string(live.Pid()), false, true},
        {"a process gone", LockText(gone.Pid()), false, false},
        {"no PID", "locked\n", false, false},
        {"empty", "", false, false},
        {"this process's number", LockText(::getpid()), false, false},
        {"a link to a live process's", LockText(live.Pid()), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.link) {
            ztesting::WriteAll(elsewhere, c.text);
            ASSERT_EQ(::symlink(elsewhere.c_str(), LockFile().c_str()), 0);
        } else {
            ztesting::WriteAll(LockFile(), c.text);
        }
        if (c.refused) {
            EXPECT_THROW(port->SetPortOpen(true), plat::PortInUseError);
            EXPECT_EQ(ztesting::ReadAll(LockFile()), c.text);
            EXPECT_EQ(pty.ReceiveFor(std::chrono::milliseconds(20)), "");
            ::unlink(LockFile().c_str());
            continue;
        }
        port->SetPortOpen(true);
        EXPECT_EQ(port->StatusText(), "Connected");
        EXPECT_EQ(ztesting::ReadAll(LockFile()), LockText(::getpid()));
        port->SetPortOpen(false);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(LockFile())));
        if (c.link) {
            EXPECT_EQ(ztesting::ReadAll(elsewhere), c.text);
        }
    }
}

// The system's lock folder, where other programs look, when the test may write it.
TEST_F(TermiosPort, TheSystemsLockFolderIsTheDefault)
{
    ::unsetenv("ZARVIK_LOCK_DIR");
    EXPECT_EQ(plat::PortHold::LockFolder(), "/run/lock");
    if (::access("/run/lock", W_OK) != 0) GTEST_SKIP() << "/run/lock cannot be written here";
    const std::string file = LockFileOf("/run/lock", pty.SlavePath());
    OtherProcess live;
    ztesting::WriteAll(file, LockText(live.Pid()));
    EXPECT_THROW(port->SetPortOpen(true), plat::PortInUseError);
    ::unlink(file.c_str());
    port->SetPortOpen(true);
    EXPECT_EQ(ztesting::ReadAll(file), LockText(::getpid()));
    port->SetPortOpen(false);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Where no lock file can be made, the line is held by its lock and exclusive mode alone, and
// that is told once.
TEST_F(TermiosPort, AFolderWithoutLockFilesIsToldOnceAndTheLineIsStillHeld)
{
    ::setenv("ZARVIK_LOCK_DIR", locks.File("missing").c_str(), 1);
    std::vector<std::string> notices;
    plat::PortHold::SetNoticeHandler([&](const std::string& text) { notices.push_back(text); });
    for (int open = 0; open < 2; ++open) {
        port->SetPortOpen(true);
        EXPECT_FALSE(Lockable(pty.SlavePath()));
        EXPECT_EQ(ExclusiveMode(pty.SlavePath()), 1);
        port->SetPortOpen(false);
    }
    plat::PortHold::SetNoticeHandler(nullptr);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "cannot make a lock file in " + locks.File("missing") +
                              " (No such file or directory); programs that only keep lock files are not kept off "
                              "the port");
}

// A signal that ends the process by default still takes its lock file away and gives up the
// exclusive mode it set; the process ends by the signal as it would have.
TEST_F(TermiosPort, ASignalThatEndsTheHolderRemovesItsLockFileAndExclusiveMode)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(signal, SIG_DFL);
            sigset_t all;
            ::sigemptyset(&all);
            ::sigprocmask(SIG_SETMASK, &all, nullptr);
            const auto hold = plat::SerialPort::Hold(21);
            [[maybe_unused]] auto written = ::write(ready[1], hold ? "h" : "-", 1);
            while (true) ::pause();
        }
        ::close(ready[1]);
        char told = 0;
        ASSERT_EQ(::read(ready[0], &told, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(told, 'h');
        EXPECT_EQ(ztesting::ReadAll(LockFile()), LockText(child));
        EXPECT_EQ(ExclusiveMode(pty.SlavePath()), 1);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(std::filesystem::exists(LockFile()));
        EXPECT_EQ(ExclusiveMode(pty.SlavePath()), 0);
    }
}

TEST(TermiosLostDevice, VanishingDeviceIsReportedAndNotPolledForever)
{
    plat::SetLoop(std::make_shared<plat::EventLoop>(plat::MakeSystemClock()));
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    plat::PortMap::SetOverride(23, ::ptsname(master));
    {
        plat::SerialPort port;
        port.SetCommPort(23);
        port.SetPortOpen(true);
        ::close(master);
        EXPECT_TRUE(ztesting::PtyPair::PumpUntil([&] { return port.StatusText() != "Connected"; }));
        EXPECT_EQ(port.StatusText(), "Port lost");
        EXPECT_TRUE(port.PortOpen());
        // The loop is quiet now: a short wait passes without the descriptor firing again.
        int turns = 0;
        auto timer = plat::Loop().StartOneShot(std::chrono::milliseconds(50), [] {});
        plat::Loop().RunUntil([&] { return ++turns > 1000 || !timer.IsActive(); });
        EXPECT_LT(turns, 1000);
        EXPECT_THROW(port.SetOutput("LOC\r"), plat::ComError);
    }
    plat::PortMap::ClearOverrides();
    plat::SetLoop(nullptr);
}

} // namespace
