// The readable report's heading, and the save of a run's results and report as one pair.
#include "host/elements/HostTestSequence.h"
#include "host/report/HostRunReport.h"
#include "host/units/HostMtiList.h"
#include "platform/base/ComError.h"
#include "platform/base/FileIo.h"
#include "support/HostProgram.h"
#include "support/TempFolder.h"
#include "support/WithoutPrivileges.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <grp.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using host::RunSaveStep;

// 2026-12-10 14:05:09 UTC.
const auto kRunStart = std::chrono::system_clock::time_point(std::chrono::seconds(1796911509));

// Sets the time zone of the process while it lives.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        if (const char* before = std::getenv("TZ")) mBefore = before;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone()
    {
        if (mBefore) {
            ::setenv("TZ", mBefore->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> mBefore;
};

// The heading says UTC, and so it is on a computer in any time zone.
TEST(HostRunReport, TheHeadingsTimeIsUtcInEveryTimeZone)
{
    for (const char* zone : {"UTC0", "XST-5", "YST+8"}) {
        SCOPED_TRACE(zone);
        TimeZone local(zone);
        EXPECT_EQ(host::RunTimeText(kRunStart), "2026-12-10 14:05:09 UTC");
    }
}

// A run told by the serial number of its analyzer unit, which both of its files name.
std::shared_ptr<host::HostTestSequence> RunWith(const std::string& serial)
{
    auto sequence = std::make_shared<host::HostTestSequence>(nullptr);
    auto unit = sequence->MtiList()->NewEntry();
    unit->Initialize("ZARVIK", 1);
    unit->SetMtiData("ZARVIK", serial, "1.0");
    sequence->MtiList()->Add(unit);
    return sequence;
}

// Saves the run of that serial number at the path; what cannot be saved there goes to the folder
// of unsaved runs below "state" beside the path, unless the hooks name another folder of state.
host::RunSaveOutcome Save(const std::string& serial, const std::string& path, host::RunSaveHooks hooks = {})
{
    if (hooks.stateFolder.empty()) hooks.stateFolder = std::filesystem::path(path).parent_path().string() + "/state";
    return host::SaveRunFiles(*RunWith(serial), path, host::RunReportHeading{kRunStart, false}, hooks);
}

// The serial number of the run whose results (or report) the file holds whole; "" when the file
// is missing or holds no whole run.
std::string RunIn(const std::string& path)
{
    // Only a regular file is read: a FIFO put at the path would never answer.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    const std::string text = ztesting::ReadAll(path);
    const bool report = path.ends_with(".txt");
    const std::string before = report ? "serial number " : "Serial=\"";
    const std::string whole = report ? "\n\n" : "</TestSequence>";
    const auto at = text.find(before);
    if (at == std::string::npos || text.find(whole) == std::string::npos) return {};
    const auto from = at + before.size();
    return text.substr(from, text.find_first_of(",\"", from) - from);
}

// A save killed at any moment leaves the results and the report of one run, or the results
// alone; never a report beside the results of another run. The next save is not hindered.
TEST(HostRunReport, ASaveKilledAtAnyMomentLeavesNoReportBesideAnotherRunsResults)
{
    struct Case {
        RunSaveStep killedAfter;
        const char* results;
        const char* report;
    };
    const Case cases[] = {
        {RunSaveStep::Locked, "OLD", "OLD"},       {RunSaveStep::Prepared, "OLD", "OLD"},
        {RunSaveStep::ReportRemoved, "OLD", ""}, {RunSaveStep::ResultsSaved, "NEW", ""},
        {RunSaveStep::ReportSaved, "NEW", "NEW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.killedAfter));
        ztesting::TempFolder dir;
        const std::string path = dir.File("results.xml");
        Save("OLD", path);
        const pid_t child = ::fork();
        if (child == 0) {
            host::RunSaveHooks hooks;
            hooks.afterStep = [&](RunSaveStep step, const std::string&) {
                if (step == c.killedAfter) ::raise(SIGKILL);
            };
            try {
                Save("NEW", path, hooks);
            } catch (...) {
            }
            std::_Exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(RunIn(path), c.results);
        EXPECT_EQ(RunIn(path + ".txt"), c.report);

        Save("NEXT", path);
        EXPECT_EQ(RunIn(path), "NEXT");
        EXPECT_EQ(RunIn(path + ".txt"), "NEXT");
    }
}

// What is put at either place while the save is under way is never removed or replaced, and
// the save says exactly what it saved at the path: nothing, or the results without a report.
// The pair then goes to the folder of unsaved runs. A FIFO that another program reads, a folder
// and a link are put there at the moment given.
TEST(HostRunReport, WhatIsPutInItsPlaceMeanwhileIsLeftAndThePairGoesElsewhere)
{
    ztesting::TempFolder dir;
    const std::string path = dir.File("results.xml");
    const std::string report = path + ".txt";
    auto fifo = [](const std::string& at) { return ::mkfifo(at.c_str(), 0666) == 0; };
    auto folder = [](const std::string& at) { return ::mkdir(at.c_str(), 0755) == 0; };
    auto link = [](const std::string& at) { return ::symlink("/etc/hostname", at.c_str()) == 0; };
    const std::string asTheyWere = "; " + path + " and " + report + " are as they were";
    struct Case {
        RunSaveStep when;
        std::string at;
        std::function<bool(const std::string&)> make;
        std::string message;
        const char* results;
        bool reportBefore = true;
    };
    const Case cases[] = {
        {RunSaveStep::Locked, report, folder,
         "the results were not saved in " + path + ": " + report + ", where the report goes, is a folder, not a file" +
             asTheyWere,
         "OLD"},
        {RunSaveStep::Prepared, report, fifo,
         "the results were not saved in " + path + ": " + report +
             ", where the report goes, is not a regular file (a device, a FIFO or a socket), which a save never "
             "replaces" +
             asTheyWere,
         "OLD"},
        {RunSaveStep::Locked, path, link,
         "the results were not saved in " + path + ": " + path +
             " is a symbolic link, which a save never follows or replaces" + asTheyWere,
         ""},
        // No report stood beside the previous results: the line says so.
        {RunSaveStep::ReportRemoved, path, folder,
         "the results were not saved in " + path + ": " + path + " is a folder, not a file; " + path +
             " is as it was, and no report stood beside it",
         "", false},
        {RunSaveStep::ReportRemoved, path, fifo,
         "the results were not saved in " + path + ": " + path +
             " is not a regular file (a device, a FIFO or a socket), which a save never replaces; " + path +
             " is as it was, and the report that stood beside it was removed",
         ""},
        {RunSaveStep::ResultsSaved, report, link,
         "the results were saved in " + path + ", but their report was not: " + report +
             ", where the report goes, is a symbolic link, which a save never follows or replaces; no report "
             "stands beside them",
         "NEW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        for (const auto& name : dir.Names()) std::filesystem::remove_all(dir.File(name));
        Save("OLD", path);
        if (!c.reportBefore) std::filesystem::remove(report);
        host::RunSaveHooks hooks;
        hooks.afterStep = [&](RunSaveStep step, const std::string& where) {
            if (step != c.when || where != dir.Path()) return;
            std::filesystem::remove(c.at);
            ASSERT_TRUE(c.make(c.at));
        };
        struct stat planted {};
        const auto outcome = Save("NEW", path, hooks);
        EXPECT_EQ(outcome.notSaved, c.message);
        ASSERT_EQ(::lstat(c.at.c_str(), &planted), 0);
        EXPECT_FALSE(S_ISREG(planted.st_mode));
        EXPECT_EQ(RunIn(path), c.results);
        // The pair is whole in the folder of unsaved runs.
        EXPECT_EQ(outcome.savedIn.rfind(dir.File("state/zarvik/unsaved/results-20261210-140509-"), 0), 0u)
            << outcome.savedIn;
        EXPECT_EQ(RunIn(outcome.savedIn), "NEW");
        EXPECT_EQ(RunIn(outcome.savedIn + ".txt"), "NEW");
        // Nothing is left behind but what the case made.
        for (const auto& name : dir.Names()) EXPECT_FALSE(name.ends_with(".tmp")) << name;
    }
}

// Makes the file look unchanged for two hours.
void Age(const std::string& path)
{
    const timespec old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 7200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A save removes what killed saves of both files of the pair left behind, and leaves a save in
// progress alone.
TEST(HostRunReport, ASaveRemovesTheAbandonedTemporariesOfTheResultsAndOfTheReport)
{
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child);
    ztesting::TempFolder dir;
    const std::string path = dir.File("results.xml");
    const std::vector<std::string> abandoned = {".results.xml." + gone + ".0.tmp", ".results.xml.txt." + gone + ".0.tmp"};
    for (const auto& name : abandoned) {
        ztesting::WriteAll(dir.File(name), "partial");
        Age(dir.File(name));
    }
    EXPECT_TRUE(Save("NEW", path).AsAsked());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"results.xml", "results.xml.txt"}));
}

// What the save's first steps refuse at the path (no regular file at either place, a name too
// long for the folder) costs nothing measured: the pair goes to the folder of unsaved runs under
// a name cut to fit, and what stands at the path is left as it was.
TEST(HostRunReport, APathTheSaveRefusesSendsThePairElsewhere)
{
    ztesting::TempFolder dir;
    const std::string path = dir.File("results.xml");
    const std::string longPath = dir.File(std::string(246, 'r') + ".xml");
    struct Case {
        std::string path;
        std::string at; // what is made there
        bool device;
        std::string reason;
    };
    const std::string notRegular = " is not a regular file (a device, a FIFO or a socket), which a save never replaces";
    const Case cases[] = {
        {path, path, false, path + notRegular},
        {path, path + ".txt", false, path + ".txt, where the report goes," + notRegular},
        {path, path, true, path + notRegular},
        {path, path + ".txt", true, path + ".txt, where the report goes," + notRegular},
        {longPath, "", false, "the name is too long: a save makes "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        for (const auto& name : dir.Names()) std::filesystem::remove_all(dir.File(name));
        // Only the superuser can make a device node.
        if (c.device && ::geteuid() != 0) continue;
        if (!c.at.empty()) {
            ASSERT_EQ(c.device ? ::mknod(c.at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) : ::mkfifo(c.at.c_str(), 0666), 0);
        }
        const auto outcome = Save("NEW", c.path);
        EXPECT_EQ(outcome.notSaved.rfind("the results were not saved in " + c.path + ": " + c.reason, 0), 0u)
            << outcome.notSaved;
        EXPECT_TRUE(outcome.notSaved.ends_with("; " + c.path + " and " + c.path + ".txt are as they were"));
        EXPECT_EQ(RunIn(outcome.savedIn), "NEW");
        EXPECT_EQ(RunIn(outcome.savedIn + ".txt"), "NEW");
        EXPECT_LE(std::filesystem::path(outcome.savedIn).filename().string().size(), 120u) << outcome.savedIn;
        if (!c.at.empty()) {
            struct stat info {};
            ASSERT_EQ(::lstat(c.at.c_str(), &info), 0);
            EXPECT_TRUE(c.device ? S_ISCHR(info.st_mode) : S_ISFIFO(info.st_mode));
        }
        for (const auto& name : dir.Names()) EXPECT_FALSE(name.ends_with(".tmp")) << name;
    }
}

// Nothing measured is lost to a lock: while another process keeps the folder locked the save
// waits, saying so again and again, and then saves the pair in the folder of unsaved runs, under
// a name of its own (the first one free), and says why; the locked file is left as it was. A
// wait that the caller ends goes there at once. Lock files of earlier versions are never used.
TEST(HostRunReport, ASaveThatWaitsTooLongOrIsStoppedSavesInTheFolderOfUnsavedRuns)
{
    ztesting::TempFolder dir;
    const std::string path = dir.File("results.xml");
    ztesting::WriteAll(path, "another run's");
    ztesting::WriteAll(dir.File(".results.xml.lock"), "");
    const plat::Folder folder(dir.Path());
    std::optional<plat::FolderLock> held(std::in_place, folder);
    const std::string unsaved = dir.File("state/zarvik/unsaved/");
    // A name of its own that stands already is not taken.
    const std::string taken = host::RunSaveUnsavedName("results.xml", kRunStart, ::getpid(), 0);
    EXPECT_EQ(taken, "results-20261210-140509-" + std::to_string(::getpid()) + ".xml");
    std::filesystem::create_directories(unsaved);
    std::filesystem::permissions(dir.File("state"), std::filesystem::perms::owner_all);
    std::filesystem::permissions(dir.File("state/zarvik"), std::filesystem::perms::owner_all);
    std::filesystem::permissions(unsaved, std::filesystem::perms::owner_all);
    ztesting::WriteAll(unsaved + taken + ".txt", "a report that stays");
    int firsts = 0;
    int reminders = 0;
    host::RunSaveHooks hooks;
    hooks.wait = std::chrono::milliseconds(150);
    hooks.remindEvery = std::chrono::milliseconds(40);
    hooks.onWait = [&](bool first, const std::string& folder) {
        EXPECT_EQ(folder, dir.Path());
        ++(first ? firsts : reminders);
    };
    auto outcome = Save("NEW", path, hooks);
    EXPECT_EQ(outcome.notSaved, "the results were not saved in " + path + ": another run kept saving in the folder " +
                                    dir.Path() + " for 150 ms; " + path + " and " + path + ".txt are as they were");
    EXPECT_EQ(outcome.savedIn, unsaved + host::RunSaveUnsavedName("results.xml", kRunStart, ::getpid(), 1));
    EXPECT_EQ(RunIn(outcome.savedIn), "NEW");
    EXPECT_EQ(RunIn(outcome.savedIn + ".txt"), "NEW");
    EXPECT_EQ(ztesting::ReadAll(path), "another run's");
    EXPECT_EQ(ztesting::ReadAll(unsaved + taken + ".txt"), "a report that stays");
    EXPECT_EQ(firsts, 1);
    EXPECT_GE(reminders, 2);

    hooks.wait = std::chrono::milliseconds(30000);
    hooks.stopWaiting = [] { return true; };
    const auto started = std::chrono::steady_clock::now();
    outcome = Save("STOPPED", path, hooks);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_NE(outcome.notSaved.find("the wait for another run's save in the folder " + dir.Path() + " was ended"),
              std::string::npos)
        << outcome.notSaved;
    EXPECT_EQ(RunIn(outcome.savedIn), "STOPPED");

    held.reset();
    EXPECT_TRUE(Save("LATER", path).AsAsked());
    EXPECT_EQ(RunIn(path), "LATER");
    EXPECT_EQ(ztesting::ReadAll(dir.File(".results.xml.lock")), "");
}

// Two technicians save one FILE in a group folder (2775), one after the other and again: each
// save of either succeeds, whatever their umasks made of the files the other left.
TEST(HostRunReport, ColleaguesSaveOneFileInAGroupFolder)
{
    if (!ztesting::CanSwitchUsers()) GTEST_SKIP() << "acting as other users needs the superuser";
    ztesting::TempFolder dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string folder = dir.File("bench");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), 0, ztesting::SharedGroup), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    const std::string path = folder + "/results.xml";
    for (const auto& [who, serial] : {std::pair{ztesting::OtherUser, "FIRST"}, {ztesting::ThirdUser, "SECOND"},
                                      {ztesting::OtherUser, "THIRD"}}) {
        SCOPED_TRACE(serial);
        const int status = ztesting::RunAsUser(who, who, 022, [&, serial = serial] {
            try {
                return Save(serial, path).AsAsked() ? 0 : 1;
            } catch (const std::exception&) {
                return 1;
            }
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(RunIn(path), serial);
        EXPECT_EQ(RunIn(path + ".txt"), serial);
    }
}

namespace search {

// What another user puts at a name, and where.
enum class Kind { LinkToTheVictimsFile, LinkToTheOthersFile, HardLinkOfTheVictimsFile, Fifo, Folder, TheOthersFile };
constexpr int kKinds = 6;
enum class Place {
    File,
    Report,
    ResultsTemporary,
    ReportTemporary,
    OldLock,       // the lock file of earlier versions
    OldOwnName,    // where earlier versions saved a locked file's pair, beside it
    OldOwnLock,
    UnsavedFolder, // the folder of unsaved runs, and a name in it
    UnsavedName,
    ManyTemporaries, // 400 names of the save's temporaries of both files
};
constexpr int kPlaces = 10;
// 0: before the save; then after each step in FILE's folder up to the results in place.
constexpr int kMoments = 5;

struct Plant {
    int moment;
    Place place;
    Kind kind;
};

struct Sample {
    uid_t victim;
    mode_t umask;
    bool sticky;
    bool earlierPair;
    std::vector<Plant> plants;
    // The other user holds the lock of the folder for the whole save.
    bool lockHeld = false;
};

std::string Describe(const Sample& s)
{
    std::string text = "victim " + std::to_string(s.victim) + " umask " + std::to_string(s.umask) +
                       (s.sticky ? " sticky" : " group") + (s.earlierPair ? " earlier pair" : "") +
                       (s.lockHeld ? " lock held" : "");
    for (const Plant& p : s.plants)
        text += "; at moment " + std::to_string(p.moment) + " place " + std::to_string(static_cast<int>(p.place)) +
                " kind " + std::to_string(static_cast<int>(p.kind));
    return text;
}

// One sample of the search, run in a folder of its own.
class Round {
public:
    explicit Round(const Sample& sample) : mSample(sample)
    {
        EXPECT_EQ(::chmod(mDir.Path().c_str(), 0755), 0);
        const uid_t victim = sample.victim;
        MakeFolder(mShared, 0, ztesting::SharedGroup, sample.sticky ? 01777 : 02775);
        MakeFolder(mOutside, 0, 0, 0755);
        MakeFolder(mHome, victim, victim, 0755);
        MakeFile(mShared + "/.earlier.xml.lock", "the victim's earlier lock", victim, 0666);
        MakeFile(mOutside + "/victims", "the victim's other file", victim, 0666);
        MakeFile(mOutside + "/others", "the other user's file", ztesting::ThirdUser, 0644);
        if (sample.earlierPair) {
            MakeFile(mFile, "OLD results", victim, 0644);
            MakeFile(mFile + ".txt", "OLD report", victim, 0644);
        }
    }

    // Runs the victim's save with the plants; gives its outcome.
    host::RunSaveOutcome Run()
    {
        int toParent[2];
        int fromParent[2];
        int result[2];
        if (::pipe(toParent) != 0 || ::pipe(fromParent) != 0 || ::pipe(result) != 0) return {};
        // The other user's process that holds the folder's lock until the save has ended.
        int hold[2];
        int held[2];
        if (::pipe(hold) != 0 || ::pipe(held) != 0) return {};
        pid_t holder = -1;
        if (mSample.lockHeld) {
            holder = ::fork();
            if (holder == 0) {
                for (const int fd : {hold[1], toParent[0], toParent[1], fromParent[0], fromParent[1], result[0], result[1]})
                    ::close(fd);
                if (::setgid(ztesting::ThirdUser) != 0 || ::setuid(ztesting::ThirdUser) != 0) std::_Exit(255);
                char done = 0;
                try {
                    const plat::FolderLock lock{plat::Folder(mShared)};
                    [[maybe_unused]] auto told = ::write(held[1], &done, 1);
                    [[maybe_unused]] auto waited = ::read(hold[0], &done, 1);
                } catch (const std::exception&) {
                    std::_Exit(1);
                }
                std::_Exit(0);
            }
            char taken = 0;
            EXPECT_EQ(::read(held[0], &taken, 1), 1);
        }
        ::close(hold[0]);
        ::close(held[0]);
        ::close(held[1]);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(hold[1]);
            ::close(toParent[0]);
            ::close(fromParent[1]);
            ::close(result[0]);
            const gid_t groups[] = {ztesting::SharedGroup};
            if (::setgroups(1, groups) != 0 || ::setgid(mSample.victim) != 0 || ::setuid(mSample.victim) != 0)
                std::_Exit(255);
            ::umask(mSample.umask);
            auto moment = [&](char which) {
                if (::write(toParent[1], &which, 1) != 1 || ::read(fromParent[0], &which, 1) != 1) std::_Exit(254);
            };
            host::RunSaveHooks hooks;
            hooks.stateFolder = mHome + "/.local/state";
            hooks.wait = std::chrono::milliseconds(100);
            hooks.afterStep = [&](RunSaveStep step, const std::string& folder) {
                if (folder == mShared && step < RunSaveStep::ReportSaved) moment(static_cast<char>(step) + 1);
            };
            moment(0);
            const auto outcome = host::SaveRunFiles(*RunWith("NEW"), mFile, host::RunReportHeading{kRunStart, false}, hooks);
            const std::string text = outcome.savedIn + '\n' + outcome.notSaved + '\n';
            [[maybe_unused]] auto written = ::write(result[1], text.data(), text.size());
            std::_Exit(0);
        }
        ::close(toParent[1]);
        ::close(fromParent[0]);
        ::close(result[1]);
        char which = 0;
        while (::read(toParent[0], &which, 1) == 1) {
            for (const Plant& plant : mSample.plants) {
                if (plant.moment == which) Put(plant, child);
            }
            [[maybe_unused]] auto written = ::write(fromParent[1], &which, 1);
        }
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(result[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
        ::close(toParent[0]);
        ::close(fromParent[1]);
        ::close(result[0]);
        EXPECT_EQ(ztesting::Reap(child, std::chrono::seconds(20)), 0);
        ::close(hold[1]);
        if (holder > 0) {
            EXPECT_EQ(ztesting::Reap(holder, std::chrono::seconds(5)), 0);
        }
        host::RunSaveOutcome outcome;
        const auto newline = text.find('\n');
        outcome.savedIn = text.substr(0, newline);
        if (newline != std::string::npos) outcome.notSaved = text.substr(newline + 1, text.size() - newline - 2);
        return outcome;
    }

    // What the sample must leave: the pair whole where the outcome says, the victim's and no
    // one else's to write, planted things other than plain files at FILE's places as they were,
    // and nothing outside the folder changed.
    void Check(const host::RunSaveOutcome& outcome) const
    {
        ASSERT_FALSE(outcome.savedIn.empty()) << outcome.notSaved;
        EXPECT_EQ(outcome.savedIn == mFile, outcome.notSaved.empty()) << outcome.notSaved;
        EXPECT_EQ(RunIn(outcome.savedIn), "NEW");
        EXPECT_EQ(RunIn(outcome.savedIn + ".txt"), "NEW");
        for (const std::string& path : {outcome.savedIn, outcome.savedIn + ".txt", mFile, mFile + ".txt"}) {
            if (RunIn(path) != "NEW") continue;
            struct stat info {};
            ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
            EXPECT_TRUE(S_ISREG(info.st_mode)) << path;
            EXPECT_EQ(info.st_uid, mSample.victim) << path;
            const int forged = ztesting::RunAsUser(ztesting::ThirdUser, ztesting::ThirdUser, 0, [&] {
                const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW);
                return fd >= 0 && ::write(fd, "<forged/>", 9) == 9 ? 1 : 0;
            });
            EXPECT_EQ(forged, 0) << path << " mode " << std::oct << (info.st_mode & 07777);
        }
        for (const auto& [path, before] : mPlanted) {
            const bool plain = before.second == S_IFREG;
            if (plain && (path == mFile || path == mFile + ".txt")) continue;
            struct stat info {};
            EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
            EXPECT_EQ(info.st_ino, before.first) << path;
            EXPECT_EQ(info.st_mode & S_IFMT, before.second) << path;
        }
        EXPECT_EQ(ztesting::ReadAll(mShared + "/.earlier.xml.lock"), "the victim's earlier lock");
        EXPECT_EQ(ztesting::ReadAll(mOutside + "/victims"), "the victim's other file");
        EXPECT_EQ(ztesting::ReadAll(mOutside + "/others"), "the other user's file");
        struct stat info {};
        ASSERT_EQ(::stat((mOutside + "/victims").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0666u);
    }

private:
    static void MakeFolder(const std::string& path, uid_t uid, gid_t gid, mode_t mode)
    {
        EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
        EXPECT_EQ(::chown(path.c_str(), uid, gid), 0) << path;
        EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
    static void MakeFile(const std::string& path, const std::string& text, uid_t uid, mode_t mode)
    {
        ztesting::WriteAll(path, text);
        EXPECT_EQ(::chown(path.c_str(), uid, uid), 0) << path;
        EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }

    std::string PathOf(Place place, pid_t victim) const
    {
        const std::string pid = std::to_string(victim);
        const std::string unsaved = mHome + "/.local/state/zarvik";
        switch (place) {
        case Place::File: return mFile;
        case Place::Report: return mFile + ".txt";
        case Place::ResultsTemporary: return mShared + "/.today.xml." + pid + ".0.tmp";
        case Place::ReportTemporary: return mShared + "/.today.xml.txt." + pid + ".1.tmp";
        case Place::OldLock: return mShared + "/.today.xml.lock";
        case Place::OldOwnName: return mShared + "/today-" + pid + ".xml";
        case Place::OldOwnLock: return mShared + "/.today-" + pid + ".xml.lock";
        case Place::UnsavedFolder: return unsaved;
        case Place::UnsavedName: return unsaved + "/unsaved/" + host::RunSaveUnsavedName("today.xml", kRunStart, victim, 0);
        case Place::ManyTemporaries: return mShared + "/.today.xml";
        }
        return {};
    }

    // The other user puts the thing at the place, where nothing stands (it replaces nothing).
    void Put(const Plant& plant, pid_t victim)
    {
        std::vector<std::string> places{PathOf(plant.place, victim)};
        if (plant.place == Place::ManyTemporaries) {
            // Where earlier versions began their counts, for both files.
            places.clear();
            for (const std::string& name : {mShared + "/.today.xml.", mShared + "/.today.xml.txt."}) {
                for (int n = 0; n < 200; ++n) places.push_back(name + std::to_string(victim) + "." + std::to_string(n) + ".tmp");
            }
        }
        const std::string victims = mOutside + "/victims";
        const std::string others = mOutside + "/others";
        const std::string earlier = mShared + "/.earlier.xml.lock";
        ztesting::RunAsUser(ztesting::ThirdUser, ztesting::ThirdUser, 0, [&] {
            for (const std::string& place : places) {
                const char* at = place.c_str();
                switch (plant.kind) {
                case Kind::LinkToTheVictimsFile: (void)::symlink(victims.c_str(), at); break;
                case Kind::LinkToTheOthersFile: (void)::symlink(others.c_str(), at); break;
                case Kind::HardLinkOfTheVictimsFile: (void)::link(earlier.c_str(), at); break;
                case Kind::Fifo: (void)::mkfifo(at, 0666); break;
                case Kind::Folder: (void)::mkdir(at, 0777); break;
                case Kind::TheOthersFile: {
                    const int fd = ::open(at, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
                    if (fd >= 0 && ::write(fd, "<planted/>", 10) == 10) ::close(fd);
                    break;
                }
                }
            }
            return 0;
        });
        // What the other user could make is what it planted.
        for (const std::string& place : places) {
            struct stat info {};
            if (::lstat(place.c_str(), &info) == 0 && info.st_uid == ztesting::ThirdUser)
                mPlanted.emplace_back(place, std::pair{info.st_ino, info.st_mode & S_IFMT});
            else if (plant.kind == Kind::HardLinkOfTheVictimsFile && ::lstat(place.c_str(), &info) == 0 &&
                     info.st_nlink > 1 && IsTheEarlierLock(info))
                mPlanted.emplace_back(place, std::pair{info.st_ino, info.st_mode & S_IFMT});
        }
    }
    bool IsTheEarlierLock(const struct stat& info) const
    {
        struct stat earlier {};
        return ::lstat((mShared + "/.earlier.xml.lock").c_str(), &earlier) == 0 && earlier.st_ino == info.st_ino;
    }

    Sample mSample;
    ztesting::TempFolder mDir;
    std::string mShared = mDir.File("shared");
    std::string mOutside = mDir.File("outside");
    std::string mHome = mDir.File("home");
    std::string mFile = mShared + "/today.xml";
    std::vector<std::pair<std::string, std::pair<ino_t, mode_t>>> mPlanted;
};

} // namespace search

// Another local user plants links (to the victim's files and to its own), hard links of the
// victim's own file open to all, FIFOs, folders and files of its own at FILE, FILE.txt, the
// save's temporaries, the lock files and the own names of earlier versions, and the folder of
// unsaved runs, before the save and after each of its steps, in a sticky and in a group folder,
// against the superuser (umask 077) and another user (umask 077 or 022). Whatever is planted,
// the results are saved whole where the outcome names (at FILE only when it says nothing
// against it), belong to the victim and are never writable by the other user, nothing planted
// but a plain file at FILE's places is removed or replaced, and nothing outside the folder
// changes. The first samples are the known scenario: the victim's own 0666 lock file of an
// earlier run linked (hard or symbolic) at FILE and FILE.txt before the save.
TEST(HostRunReport, ASeededSearchOfPlantedNamesNeverLosesOrExposesTheResults)
{
    if (!ztesting::CanSwitchUsers()) GTEST_SKIP() << "acting as other users needs the superuser";
    using search::Kind;
    using search::Place;
    std::vector<search::Sample> samples;
    for (const uid_t victim : {uid_t{0}, ztesting::OtherUser}) {
        for (const Kind kind : {Kind::HardLinkOfTheVictimsFile, Kind::LinkToTheVictimsFile}) {
            samples.push_back({victim, 077, true, false, {{0, Place::File, kind}, {0, Place::Report, kind}}});
        }
    }
    std::mt19937 random(20261213);
    for (int i = 0; i < 80; ++i) {
        search::Sample sample{random() % 2 ? uid_t{0} : ztesting::OtherUser, random() % 2 ? mode_t{077} : mode_t{022},
                              random() % 2 == 0, random() % 2 == 0, {}, random() % 4 == 0};
        const int plants = 1 + static_cast<int>(random() % 3);
        for (int p = 0; p < plants; ++p) {
            sample.plants.push_back({static_cast<int>(random() % search::kMoments),
                                     static_cast<Place>(random() % search::kPlaces),
                                     static_cast<Kind>(random() % search::kKinds)});
        }
        samples.push_back(sample);
    }
    for (const auto& sample : samples) {
        SCOPED_TRACE(search::Describe(sample));
        search::Round round(sample);
        round.Check(round.Run());
        if (::testing::Test::HasFatalFailure()) return;
    }
}

} // namespace
