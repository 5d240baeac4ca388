/*
 * Drives the built zarvik-host program as a child process through its register, unregister,
 * classes, demo and run commands, checking exit statuses, printed lines and what is left in a
 * registry file. Each test gets a ZarvikHost fixture whose HostProgram starts the program, while
 * Registry() names a file in its folder that tests pass with --registry to override the
 * environment's registry. Lines printed by register are parsed into sets and compared with what
 * classes lists. The last test starts twelve programs at nearly the same time on one fresh
 * registry and then checks that every deliverable library is listed.
 */
#include "platform/base/RegistryStore.h"
#include "support/HostProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using ztesting::ReadAll;
using ztesting::SplitLines;

namespace {

using Outcome = ztesting::ProgramOutcome;

// Runs the built program with a registry of its own: $ZARVIK_REGISTRY points into the
// temporary folder, so that no run can touch the user's registry.
class ZarvikHost : public ::testing::Test {
protected:
    // Waits for the program to end and returns its exit status, standard output and error text.
    Outcome Run(std::vector<std::string> args) const { return mHost.Run(std::move(args)); }

    std::string Registry() const { return mHost.File("registry"); }
    std::string EnvRegistry() const { return mHost.EnvironmentRegistry(); }

    ztesting::HostProgram mHost{"zarvik-host", "env-registry"};
    // Made canonical because the libraries that classes lists are compared as exact strings, so a
    // ".." or a symbolic link in the path would make every comparison fail.
    const std::string mLibDir =
        std::filesystem::canonical(std::filesystem::path(mHost.Path()).parent_path() / ".." / "lib").string();
};

// True only for an exact match of libDir + "/lib" + name + ".so" for one of the five names; e.g.
// with libDir "/b/lib", "/b/lib/libtelvoView.so" matches but "/b/lib//libtelvoView.so" does not.
bool IsDeliverable(const std::string& library, const std::string& libDir)
{
    for (const char* name : {"telvoView", "telvoTGCL2", "telvoZarvikTest", "telvoZarvikVti", "telvoZarvik"})
        if (library == libDir + "/lib" + name + ".so") return true;
    return false;
}

} // namespace

TEST_F(ZarvikHost, RegisterListsEachClassAndClassesShowsWhereItLives)
{
    // A class some other server registered earlier stays listed and untouched.
    plat::RegistryStore(Registry()).SetString(
        "HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-0000000000AA}\\ProgID", "", "Aaa.Other");
    plat::RegistryStore(Registry()).SetString(
        "HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-0000000000AA}\\InprocServer32", "", "/opt/other.so");

    // A successful register writes nothing to stderr and one "registered ProgID {CLSID}" line per
    // class; the 36 characters are a GUID without its braces.
    Outcome registered = Run({"--registry", Registry(), "register"});
    ASSERT_EQ(registered.status, 0) << registered.err;
    EXPECT_EQ(registered.err, "");
    const std::regex registeredLine(R"(registered (\S+) (\{[0-9A-Fa-f-]{36}\}))");
    std::set<std::pair<std::string, std::string>> fromRegister;
    for (const auto& line : SplitLines(registered.out)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, registeredLine)) << line;
        fromRegister.insert({m[1], m[2]});
    }

    // The "--registry=path" form is tried here so that both spellings of the option are covered.
    Outcome classes = Run({"--registry=" + Registry(), "classes"});
    ASSERT_EQ(classes.status, 0) << classes.err;
    auto lines = SplitLines(classes.out);
    ASSERT_FALSE(lines.empty());
    // The class planted before register comes first in the listing; each following line must be
    // ProgID, CLSID and library, separated by tabs.
    EXPECT_EQ(lines.front(), "Aaa.Other\t{00000000-0000-0000-0000-0000000000AA}\t/opt/other.so");
    std::set<std::pair<std::string, std::string>> fromClasses;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, std::regex("([^\t]+)\t([^\t]+)\t([^\t]+)"))) << lines[i];
        EXPECT_TRUE(IsDeliverable(m[3], mLibDir)) << lines[i];
        fromClasses.insert({m[1], m[2]});
    }
    // Compared as sets, so the order of the lines does not matter, but a class printed twice would
    // go unnoticed.
    EXPECT_EQ(fromClasses, fromRegister);

    Outcome unregistered = Run({"--registry", Registry(), "unregister"});
    ASSERT_EQ(unregistered.status, 0) << unregistered.err;
    // Unregister prints one line per class that register added and leaves the planted class in
    // place, as the next listing shows.
    EXPECT_EQ(SplitLines(unregistered.out).size(), fromRegister.size());
    Outcome after = Run({"--registry", Registry(), "classes"});
    EXPECT_EQ(after.out, "Aaa.Other\t{00000000-0000-0000-0000-0000000000AA}\t/opt/other.so\n");

    // The option wins over the environment: the environment's registry was never written.
    EXPECT_FALSE(std::filesystem::exists(EnvRegistry()));
}

TEST_F(ZarvikHost, DemoRegistersAndListsInTheEnvironmentsRegistry)
{
    Outcome demo = Run({"demo"});
    ASSERT_EQ(demo.status, 0) << demo.err;
    auto lines = SplitLines(demo.out);
    ASSERT_FALSE(lines.empty());
    // One line per class registered, the same per class listed, the count, then the catalogue's
    // rows and their count.
    const std::regex countLine("(\\d+) classes registered in (.*)");
    size_t at = 0;
    std::smatch m;
    while (at < lines.size() && !std::regex_match(lines[at], m, countLine)) ++at;
    ASSERT_LT(at, lines.size()) << demo.out;
    EXPECT_EQ(std::stoul(m[1]), at / 2);
    EXPECT_EQ(m[2].str(), EnvRegistry());
    // Catalogue rows lie between the count line and the last line; with 20 lines and the count at
    // index 10, rows 11 to 18 make 20 - 10 - 2 = 8.
    EXPECT_EQ(lines.back(), std::to_string(lines.size() - at - 2) + " tests in the catalogue");
    EXPECT_TRUE(std::filesystem::exists(EnvRegistry()));

    Outcome classes = Run({"classes"});
    ASSERT_EQ(classes.status, 0) << classes.err;
    // Without --registry, classes reads the environment's registry that demo filled, so its whole
    // output must appear inside demo's output.
    EXPECT_NE(demo.out.find(classes.out), std::string::npos);
}

TEST_F(ZarvikHost, BadArgumentsPrintTheUsageAndExitWithTwo)
{
    // Covers no command, an unknown command, --registry with no value or an empty value, an option
    // but no command, an unknown option and an extra argument.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"--registry"},
        {"--registry="},
        {"--registry", Registry()},
        {"--bogus", "classes"},
        {"classes", "extra"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find("usage: zarvik-host"), std::string::npos) << outcome.err;
    }
    // --help is no error: it exits with 0 and lists each command on stdout, indented by two
    // spaces.
    Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"register", "unregister", "classes", "demo", "catalogue"})
        EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;
}

TEST_F(ZarvikHost, ACorruptRegistryIsReportedAndLeftAsItIs)
{
    // The registry file holds text that is no registry; both commands must exit with 1, name the
    // path in their error and leave the bytes unchanged, including register, which would otherwise
    // write to it.
    std::ofstream(Registry()) << "this is no registry\n";
    for (const char* command : {"classes", "register"}) {
        SCOPED_TRACE(command);
        Outcome outcome = Run({"--registry", Registry(), command});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find(Registry()), std::string::npos) << outcome.err;
        EXPECT_EQ(ReadAll(Registry()), "this is no registry\n");
    }
}

// Runs started together on a fresh registry (none yet, or an empty file) each find the libraries
// unregistered and register them, while others register outright as an installer does: every
// run starts and passes, none finds a registration half made, and the registry ends whole. The
// starts are spread a little in most rounds, so that some runs read the registry while others
// are registering into it.
TEST_F(ZarvikHost, RunsStartedTogetherOnAFreshRegistryAllStart)
{
    using namespace std::chrono_literals;
    const std::chrono::microseconds spreads[] = {0us, 500us, 1000us, 2000us};
    // Rounds 0 to 3 start with no registry file and rounds 4 to 7 with an empty one; both halves
    // use the same four spreads in turn.
    for (std::size_t round = 0; round < 2 * std::size(spreads); ++round) {
        const auto spread = spreads[round % std::size(spreads)];
        SCOPED_TRACE("round " + std::to_string(round) + ", starts " + std::to_string(spread.count()) + " us apart");
        const std::string registry = mHost.File("fresh-" + std::to_string(round));
        if (round >= std::size(spreads)) ztesting::WriteAll(registry, "");
        std::vector<std::unique_ptr<ztesting::HostProgram>> hosts;
        std::vector<pid_t> pids;
        for (int i = 0; i < 12; ++i) {
            hosts.push_back(std::make_unique<ztesting::HostProgram>("zarvik-together"));
            hosts.back()->SetLeadingArguments({"--registry", registry});
            // Programs 5 and 11 only register; the other ten do a run, which has to find or make
            // the registrations itself.
            const bool installer = i % 6 == 5;
            pids.push_back(hosts.back()->Start(installer ? std::vector<std::string>{"register"}
                                                         : std::vector<std::string>{"run", "--port", "1", "--device",
                                                                                    "sim", "100"}));
            std::this_thread::sleep_for(spread);
        }
        for (std::size_t i = 0; i < hosts.size(); ++i) {
            // Each program gets up to 60 s, since twelve start together and contend for one
            // registry.
            Outcome run = hosts[i]->Finish(pids[i], 60s);
            EXPECT_EQ(run.status, 0) << run.err;
        }
        Outcome classes = Run({"--registry", registry, "classes"});
        ASSERT_EQ(classes.status, 0) << classes.err;
        std::set<std::string> libraries;
        // The library is the text after the last tab; the set then checks that each of the five
        // libraries appears, whatever the number of classes it serves.
        for (const auto& line : SplitLines(classes.out)) libraries.insert(line.substr(line.rfind('\t') + 1));
        for (const char* name : {"telvoView", "telvoTGCL2", "telvoZarvikTest", "telvoZarvikVti", "telvoZarvik"})
            EXPECT_EQ(libraries.count(mLibDir + "/lib" + name + ".so"), 1u) << classes.out;
    }
}
