// zarvik-host: the command-line stand-in for the host application.
//
//   zarvik-host [--registry FILE] COMMAND [ARGUMENTS]
//
// The commands are in the command table; each adds itself from its own file.
#include "apps/host/CommandTable.h"
#include "apps/host/PersonConsole.h"

#include "platform/base/ComError.h"
#include "platform/base/RegistryStore.h"
#include "platform/serial/PortHold.h"
#include "platform/serial/SerialErrors.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <streambuf>
#include <unistd.h>

namespace {

void PrintUsage(std::ostream& out)
{
    out << "usage: zarvik-host [--registry FILE] COMMAND [ARGUMENTS]\n"
           "\n"
           "options:\n"
           "  --registry FILE   the registry file to use (default: $ZARVIK_REGISTRY, else\n"
           "                    ~/.config/zarvik/registry)\n"
           "  --help            show this text\n"
           "\n"
           "commands:\n";
    for (const zhost::Command* command : zhost::CommandTable::Instance().All()) {
        std::string head = command->name + (command->synopsis.empty() ? "" : " " + command->synopsis);
        out << "  " << head << std::string(head.size() < 18 ? 18 - head.size() : 1, ' ') << command->summary << '\n';
    }
}

int UsageFailure(const std::string& message)
{
    std::cerr << "zarvik-host: " << message << '\n';
    PrintUsage(std::cerr);
    return 2;
}

// A standard descriptor that was closed when the program started is opened on /dev/null: left
// closed, the next descriptor the program makes (a pipe, a file) would take its number, and the
// program would read its own pipe as the person's input or write its lines into a file.
void OpenClosedStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one, as those below it are open.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// The standard output, written straight to its descriptor, which remembers why a write failed:
// what a command prints there (the results table of a run) may be its only copy, so a full disk
// or a reader that went away must be told, not passed over.
class StandardOutput : public std::streambuf {
public:
    StandardOutput() { setp(mBuffer, mBuffer + sizeof mBuffer); }
    // The errno of the first write that failed; 0 when every write succeeded.
    int Failure() const { return mFailure; }

protected:
    int_type overflow(int_type c) override
    {
        if (sync() != 0) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override
    {
        const char* next = pbase();
        while (next < pptr() && mFailure == 0) {
            const ssize_t written = ::write(STDOUT_FILENO, next, static_cast<std::size_t>(pptr() - next));
            if (written > 0) {
                next += written;
            } else if (written < 0 && errno != EINTR) {
                mFailure = errno;
            } else if (written == 0) {
                mFailure = EIO;
            }
        }
        // What could not be written is dropped: keeping it would only fail again.
        setp(mBuffer, mBuffer + sizeof mBuffer);
        return mFailure == 0 ? 0 : -1;
    }

private:
    char mBuffer[4096];
    int mFailure = 0;
};

// Exit status of a command whose standard output could not be written.
constexpr int OutputNotWritten = 4;

// Flushes the standard output and, when a write to it failed, says so on the error stream. The
// status then tells it in place of a success or of "not every test passed"; a status that tells
// something else (a usage error, results that could not be saved, a run left by a signal or by
// the end of its input, such as a closed terminal, which takes its output along) stays.
int CheckedStatus(const std::string& command, StandardOutput& output, int status)
{
    std::cout.flush();
    if (output.Failure() == 0) return status;
    std::cerr << "zarvik-host: " << command << ": the standard output could not be written ("
              << std::strerror(output.Failure()) << "): what was printed there is missing or incomplete\n"
              << std::flush;
    return status == 0 || status == 1 ? OutputNotWritten : status;
}

int Main(int argc, char** argv, StandardOutput& output);

} // namespace

int main(int argc, char** argv)
{
    OpenClosedStandardDescriptors();
    StandardOutput output;
    std::cout.rdbuf(&output);
    // A person at a terminal sees each line as it is printed (the replies of `send` one by one).
    if (::isatty(STDOUT_FILENO)) std::cout.setf(std::ios::unitbuf);
    const int status = Main(argc, argv, output);
    std::cout.flush();
    std::cout.rdbuf(nullptr);
    return status;
}

namespace {

int Main(int argc, char** argv, StandardOutput& output)
{
    // Asked before anything can hang up: a terminal that closes during the start-up no longer
    // answers as one, and its closing would be taken for an end of input.
    zhost::PersonConsole::NoteTerminal(STDIN_FILENO);
    // A reader of the output that goes away (a pipe into head) must not kill a run before it has
    // saved what it measured: writing then fails instead, and the run goes on to its end.
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> words(argv + 1, argv + argc);
    size_t next = 0;
    while (next < words.size() && words[next].size() > 1 && words[next][0] == '-') {
        const std::string& option = words[next];
        if (option == "--help" || option == "-h") {
            PrintUsage(std::cout);
            return CheckedStatus("--help", output, 0);
        }
        std::string file;
        if (option == "--registry") {
            if (next + 1 >= words.size()) return UsageFailure("--registry needs a file");
            file = words[next + 1];
            next += 2;
        } else if (option.rfind("--registry=", 0) == 0) {
            file = option.substr(std::string("--registry=").size());
            next += 1;
        } else {
            return UsageFailure("unknown option '" + option + "'");
        }
        if (file.empty()) return UsageFailure("--registry needs a file");
        plat::SetRegistryPath(file);
    }
    if (next >= words.size()) return UsageFailure("no command given");
    const zhost::Command* command = zhost::CommandTable::Instance().Find(words[next]);
    if (!command) return UsageFailure("unknown command '" + words[next] + "'");

    // A port held without a lock file (the lock folder cannot be written) is told once, in the
    // program's own words.
    plat::PortHold::SetNoticeHandler([command](const std::string& text) {
        std::cerr << "zarvik-host: " << command->name << ": " << text << '\n' << std::flush;
    });
    zhost::CommandContext context{{words.begin() + static_cast<std::ptrdiff_t>(next) + 1, words.end()}, std::cout, std::cerr};
    try {
        return CheckedStatus(command->name, output, command->run(context));
    } catch (const zhost::UsageError& e) {
        return UsageFailure(command->name + ": " + e.what());
    } catch (const plat::PortInUseError& e) {
        // Another program holds the port: refused before anything was written to it, in one
        // line that names the port and the device.
        std::cout.flush();
        std::cerr << "zarvik-host: " << command->name << ": " << e.Description() << '\n';
        return CheckedStatus(command->name, output, 2);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "zarvik-host: " << command->name << ": " << e.what() << '\n';
        return CheckedStatus(command->name, output, 1);
    }
}

} // namespace
