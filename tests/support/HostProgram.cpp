#include "support/HostProgram.h"

#include "support/WithoutPrivileges.h"

#include "platform/base/RegistryStore.h"
#include "plugin/CZARVIKSetup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace ztesting {

std::string ProgramFolder()
{
    const char* binDir = std::getenv("ZARVIK_BIN_DIR");
    return binDir && *binDir ? binDir : ZARVIK_LIBRARY_DIR "/../bin";
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void StartWithSignalsAtDefault(posix_spawnattr_t& attributes)
{
    sigset_t signals;
    ::sigemptyset(&signals);
    for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE}) ::sigaddset(&signals, signal);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    short flags = 0;
    posix_spawnattr_getflags(&attributes, &flags);
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGDEF));
}

int Reap(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "child " << pid << " did not end in time";
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(2000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

HostProgram::HostProgram(const std::string& folderPrefix, const std::string& environmentRegistry)
    : mFolder(folderPrefix), mProgram(ProgramFolder() + "/zarvik-host"),
      mEnvironmentRegistry(mFolder.File(environmentRegistry))
{
}

HostProgram::~HostProgram()
{
    HangUp();
}

bool HasEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

namespace {

// Whether the signal is pending for the process (for one of its threads or for all).
bool Pending(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const unsigned long long bit = 1ull << (signal - 1);
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("SigPnd:") && !line.starts_with("ShdPnd:")) continue;
        if (std::stoull(line.substr(7), nullptr, 16) & bit) return true;
    }
    return false;
}

} // namespace

void SignalAndWaitUntilTaken(pid_t pid, int signal)
{
    ::kill(pid, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Pending(pid, signal) && !HasEnded(pid) && std::chrono::steady_clock::now() < deadline) ::usleep(5000);
}

bool HasLoaded(pid_t pid, const std::string& library)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.ends_with("/" + library)) return true;
    }
    return false;
}

long PeakMemoryKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

std::string HostProgram::StartAsUser(uid_t uid, gid_t gid, const std::string& registry)
{
    SetLauncher(AsUserLauncher(uid, gid));
    const std::string catalogue = std::string(ZARVIK_RESOURCE_DIR "/") + zplugin::CZARVIKSetup::CatalogueFileName;
    const std::string libraries = ZARVIK_LIBRARY_DIR;
    auto unreachable = [&](const std::vector<std::string>& paths) -> std::string {
        for (const auto& path : paths) {
            if (RunAsUser(uid, gid, 022, [&] { return ::access(path.c_str(), R_OK) == 0 ? 0 : 1; }) != 0) return path;
        }
        return {};
    };
    if (unreachable({mProgram, libraries + "/libtelvoZarvik.so", catalogue}).empty()) return {};

    // The copy: the program in bin/, its libraries in lib/ (found through LD_LIBRARY_PATH, which
    // comes before the build's own run path), the catalogue in resources/. Hard links where the
    // copy is on the build's file system, else copies.
    mCopy = std::make_unique<TempFolder>("zarvik-program");
    const std::filesystem::path copy = mCopy->Path();
    std::error_code error;
    auto place = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
        std::filesystem::create_directories(to.parent_path(), error);
        std::filesystem::permissions(to.parent_path(), std::filesystem::perms(0755), error);
        std::filesystem::create_hard_link(from, to, error);
        if (error) std::filesystem::copy_file(from, to, error);
    };
    std::filesystem::permissions(copy, std::filesystem::perms(0755), error);
    place(mProgram, copy / "bin" / "zarvik-host");
    for (const auto& entry : std::filesystem::directory_iterator(libraries, error)) {
        if (entry.path().extension() == ".so") place(entry.path(), copy / "lib" / entry.path().filename());
    }
    place(catalogue, copy / "resources" / zplugin::CZARVIKSetup::CatalogueFileName);
    mProgram = (copy / "bin" / "zarvik-host").string();
    mEnvironment = {"LD_LIBRARY_PATH=" + (copy / "lib").string()};
    const std::string copiedCatalogue = (copy / "resources" / zplugin::CZARVIKSetup::CatalogueFileName).string();
    plat::RegistryStore(registry).SetString(std::string("HKEY_LOCAL_MACHINE\\") + zplugin::CZARVIKSetup::RegistryKey,
                                            zplugin::CZARVIKSetup::ValueConfiguration, copiedCatalogue);
    // The runs register into that registry, as that user.
    if (::chown(registry.c_str(), uid, gid) != 0) return "cannot give " + registry + " to user " + std::to_string(uid);
    const std::string still = unreachable({mProgram, (copy / "lib" / "libtelvoZarvik.so").string(), copiedCatalogue});
    return still.empty() ? std::string() : "user " + std::to_string(uid) + " cannot read " + still + ", even copied";
}

pid_t HostProgram::StartAttended(std::vector<std::string> arguments, Input input)
{
    HangUp();
    // A run that ended early must fail the test, not kill it with SIGPIPE at the next line.
    ::signal(SIGPIPE, SIG_IGN);
    if (input != Input::Pipe) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        const char* name = master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
        if (!name) {
            if (master >= 0) ::close(master);
            ADD_FAILURE() << "cannot make the input terminal";
            return -1;
        }
        const std::string path = name;
        // The person's typing is not echoed back to the test, which would have to read it.
        const int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios settings{};
        if (slave >= 0 && ::tcgetattr(slave, &settings) == 0) {
            settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL);
            ::tcsetattr(slave, TCSANOW, &settings);
        }
        mInput = master;
        mTerminal = true;
        if (input == Input::Terminal) {
            if (slave >= 0) ::close(slave);
            return StartOnTerminal(std::move(arguments), path);
        }
        // Opened here without becoming anyone's controlling terminal, and handed on as it is.
        const pid_t pid = Start(std::move(arguments), slave);
        if (slave >= 0) ::close(slave);
        return pid;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make the input pipe";
        return -1;
    }
    const pid_t pid = Start(std::move(arguments), pipeFds[0]);
    ::close(pipeFds[0]);
    mInput = pipeFds[1];
    return pid;
}

bool HostProgram::Type(const std::string& line) const
{
    return Paste({line});
}

bool HostProgram::Paste(const std::vector<std::string>& lines) const
{
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return Send(text);
}

bool HostProgram::Send(const std::string& bytes) const
{
    return mInput >= 0 && ::write(mInput, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void HostProgram::EndInput()
{
    if (mTerminal && mInput >= 0) {
        // Ctrl-D at the start of a line ends a terminal's input; the terminal stays open.
        [[maybe_unused]] auto written = ::write(mInput, "\x04", 1);
        return;
    }
    if (mInput >= 0) ::close(mInput);
    mInput = -1;
}

void HostProgram::HangUp()
{
    if (mInput >= 0) ::close(mInput);
    mInput = -1;
    mTerminal = false;
}

std::size_t HostProgram::WaitForError(const std::string& text, pid_t pid, std::size_t from,
                                      std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Read before looking at the end, so that what a run wrote just before it ended counts.
        const bool ended = pid > 0 && HasEnded(pid);
        const std::string err = ErrorText();
        const auto at = from <= err.size() ? err.find(text, from) : std::string::npos;
        if (at != std::string::npos) return at + text.size();
        if (ended || std::chrono::steady_clock::now() > deadline) return std::string::npos;
        ::usleep(10000);
    }
}

pid_t HostProgram::Start(std::vector<std::string> arguments, int input) const
{
    return Spawn(std::move(arguments), input, {});
}

pid_t HostProgram::StartOnTerminal(std::vector<std::string> arguments, const std::string& terminalPath) const
{
    return Spawn(std::move(arguments), -1, terminalPath);
}

pid_t HostProgram::Spawn(std::vector<std::string> arguments, int input, const std::string& terminalPath) const
{
    // The environment of this process, with its registry and its temporary folder replaced by
    // the folder's, so that nothing a run leaves outlives the test.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = entry.rfind("ZARVIK_REGISTRY=", 0) == 0 || entry.rfind("TMPDIR=", 0) == 0;
        for (const auto& added : mEnvironment) replaced = replaced || entry.rfind(added.substr(0, added.find('=') + 1), 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.push_back("ZARVIK_REGISTRY=" + mEnvironmentRegistry);
    env.push_back("TMPDIR=" + Folder());
    env.insert(env.end(), mEnvironment.begin(), mEnvironment.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    arguments.insert(arguments.begin(), mLeadingArguments.begin(), mLeadingArguments.end());
    arguments.insert(arguments.begin(), mProgram);
    arguments.insert(arguments.begin(), mLauncher.begin(), mLauncher.end());
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string outPath = File("stdout");
    const std::string errPath = File("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (!terminalPath.empty()) {
        // A session of its own, in which the terminal opened first becomes the controlling one.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_addopen(&actions, 0, terminalPath.c_str(), O_RDWR, 0);
    } else if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    }
    StartWithSignalsAtDefault(attributes);
    if (mOutput >= 0) {
        posix_spawn_file_actions_adddup2(&actions, mOutput, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (int fd : mClosed) posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = -1;
    const int spawned = mLauncher.empty()
                            ? posix_spawn(&pid, mProgram.c_str(), &actions, &attributes, argv.data(), envp.data())
                            : posix_spawnp(&pid, mLauncher[0].c_str(), &actions, &attributes, argv.data(), envp.data());
    if (spawned != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (pid <= 0) ADD_FAILURE() << "cannot run " << mProgram;
    return pid;
}

ProgramOutcome HostProgram::Finish(pid_t pid, std::chrono::milliseconds timeout) const
{
    ProgramOutcome outcome;
    if (pid <= 0) return outcome;
    outcome.status = Reap(pid, timeout);
    outcome.out = mOutput >= 0 ? std::string() : ReadAll(File("stdout"));
    outcome.err = ReadAll(File("stderr"));
    return outcome;
}

} // namespace ztesting
