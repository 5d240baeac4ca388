#include "host/report/HostRunReport.h"

#include "host/elements/HostTestElement.h"
#include "host/elements/HostTestSequence.h"
#include "host/interfaces/IResultData.h"
#include "host/interfaces/ITestElement.h"
#include "host/report/HostReport.h"
#include "host/documents/HostXmlDocument.h"
#include "host/units/HostMtiList.h"
#include "platform/base/ComError.h"
#include "platform/base/FileIo.h"
#include "platform/base/Variant.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <linux/capability.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace host {

namespace {

// An analyzer unit as the report names it: "ZARVIK, serial number 1234, firmware 2.10".
std::string UnitText(const HostMtiList::Entry& unit)
{
    auto shown = [](const std::string& text) { return text.empty() ? std::string("unknown") : text; };
    return shown(unit.MtiType()) + ", serial number " + shown(unit.Serial()) + ", firmware " + shown(unit.Firmware());
}

// The line that names the analyzer unit a test's result was measured with: the run may have
// known several units (the identity changed between two runs of a test), and only the result
// says which one measured it. A test without a result prints none.
std::string MeasuredWith(ITestElement& element, const std::shared_ptr<HostMtiList>& units)
{
    const auto result = element.Result();
    if (!result) return {};
    const int32_t index = result->MTIID();
    if (index <= 0) return "Measured with: no analyzer unit recorded";
    const auto unit = units ? units->Find(element.PlugInID(), index) : nullptr;
    if (!unit) return "Measured with: analyzer unit " + std::to_string(index) + ", which the list of units lacks";
    return "Measured with: " + UnitText(*unit);
}

} // namespace

std::string RunTimeText(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    if (!::gmtime_r(&seconds, &utc)) return "unknown";
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc) == 0) return "unknown";
    return text;
}

void PrintRunReport(const std::shared_ptr<HostReport>& report, const HostTestSequence& sequence,
                    const RunReportHeading& heading)
{
    if (!report) return;
    // A result is worth filing only with when and with what it was measured.
    report->WriteLine("Test run of " + RunTimeText(heading.started));
    const auto& units = sequence.MtiList();
    if (!units || units->Count() == 0) {
        report->WriteLine("Analyzer: none recorded");
    } else {
        for (const auto& unit : *units) report->WriteLine("Analyzer: " + UnitText(*unit));
    }
    if (heading.simulated) {
        report->WriteLine("The results come from the built-in simulated analyzer, not from a real unit.");
    }
    report->WriteLine("");
    for (const auto& entry : sequence.Entries()) {
        if (!entry.element) continue;
        auto subject = std::make_shared<HostTestElement::PrintSubject>();
        subject->outcome = HostTestSequence::PrintedOutcome(entry);
        subject->measuredWith = MeasuredWith(*entry.element, units);
        entry.element->PrintReport(report, plat::Variant(subject));
    }
}

namespace {

// Why a step failed, in words.
std::string Reason(const std::exception& error)
{
    if (const auto* com = dynamic_cast<const plat::ComError*>(&error)) return com->Description();
    return error.what();
}

// Whether the process may replace or remove someone else's file in a folder with the sticky bit.
bool MayReplaceOthersFiles()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
    return (data[0].effective & (1u << CAP_FOWNER)) != 0;
}

// Refuses what stands at the name in the folder unless a save may replace it; the subject
// names it in the reason.
void ExamineName(const plat::Folder& folder, const std::string& name, const std::string& subject)
{
    struct stat info {};
    try {
        if (!folder.Look(name, info)) return;
    } catch (const plat::FileError& error) {
        throw RunSaveRefused(error.what());
    }
    // A link is never followed: where it leads is not the folder the save was asked to write,
    // and replacing it would change what others made.
    if (S_ISLNK(info.st_mode)) throw RunSaveRefused(subject + " is a symbolic link, which a save never follows or replaces");
    if (S_ISDIR(info.st_mode)) throw RunSaveRefused(subject + " is a folder, not a file");
    if (!S_ISREG(info.st_mode))
        throw RunSaveRefused(subject + " is not a regular file (a device, a FIFO or a socket), which a save never replaces");
    struct stat folderInfo {};
    if (::fstat(folder.Fd(), &folderInfo) != 0) throw RunSaveRefused(plat::FileError(plat::FileError::Kind::System, errno, folder.Path()).what());
    const bool sticky = (folderInfo.st_mode & S_ISVTX) != 0 && folderInfo.st_uid != ::geteuid();
    if (sticky && info.st_uid != ::geteuid() && !MayReplaceOthersFiles())
        throw RunSaveRefused(subject + " belongs to another user, and the folder " + folder.Path() +
                             " lets only its owner replace it");
}

// A wait in words: "30 s", "150 ms".
std::string WaitText(std::chrono::milliseconds wait)
{
    if (wait.count() % 1000 == 0) return std::to_string(wait.count() / 1000) + " s";
    return std::to_string(wait.count()) + " ms";
}

// A save of the pair in one folder that did not end with the pair in place; what() says what
// was saved and what was not.
class PairNotSaved : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The two texts of a run's pair.
struct PairTexts {
    std::string results;
    std::string report;
};

// Saves the pair at the name in the folder, waiting at most the time for another save in the
// folder; examine looks at both places and raises when the save may not replace what stands
// there. Raises PairNotSaved.
void SavePairIn(const plat::Folder& folder, const std::string& name, const PairTexts& texts, const RunSaveHooks& hooks,
                const std::function<void()>& examine)
{
    const std::string path = folder.PathOf(name);
    const std::string reportName = name + ".txt";
    const std::string reportPath = folder.PathOf(reportName);
    auto step = [&](RunSaveStep done) {
        if (hooks.afterStep) hooks.afterStep(done, folder.Path());
    };

    std::optional<plat::FolderLock> lock;
    std::optional<plat::PendingFile> results;
    std::optional<plat::PendingFile> report;
    bool reportRemoved = false;
    try {
        bool first = true;
        auto onWait = [&] {
            if (hooks.onWait) hooks.onWait(first, folder.Path());
            first = false;
        };
        try {
            lock.emplace(folder, hooks.wait, onWait, hooks.remindEvery, hooks.stopWaiting);
        } catch (const plat::FileError& error) {
            if (error.GetKind() == plat::FileError::Kind::Locked)
                throw RunSaveRefused("another run kept saving in the folder " + folder.Path() + " for " +
                                     WaitText(hooks.wait));
            if (error.GetKind() == plat::FileError::Kind::Stopped)
                throw RunSaveRefused("the wait for another run's save in the folder " + folder.Path() +
                                     " was ended before that save was done");
            throw RunSaveRefused("the folder " + folder.Path() + " takes no lock: " + error.what());
        }
        step(RunSaveStep::Locked);
        plat::RemoveAbandonedTemporaries(folder, name);
        plat::RemoveAbandonedTemporaries(folder, reportName);
        examine();
        results.emplace(folder, name, texts.results);
        report.emplace(folder, reportName, texts.report);
        step(RunSaveStep::Prepared);
        // The previous report goes first, so that it never stands beside these results; its
        // place is looked at again, so that nothing put there meanwhile is removed.
        examine();
        if (::unlinkat(folder.Fd(), reportName.c_str(), 0) == 0) {
            reportRemoved = true;
        } else if (errno != ENOENT) {
            throw plat::FileError(plat::FileError::Kind::System, errno, reportPath);
        }
    } catch (const std::exception& error) {
        throw PairNotSaved("the results were not saved in " + path + ": " + Reason(error) + "; " + path + " and " +
                           reportPath + " are as they were");
    }
    step(RunSaveStep::ReportRemoved);
    try {
        examine();
        results->Commit();
    } catch (const std::exception& error) {
        throw PairNotSaved("the results were not saved in " + path + ": " + Reason(error) + "; " + path +
                           (reportRemoved ? " is as it was, and the report that stood beside it was removed"
                                          : " is as it was, and no report stood beside it"));
    }
    step(RunSaveStep::ResultsSaved);
    try {
        examine();
        report->Commit();
    } catch (const std::exception& error) {
        throw PairNotSaved("the results were saved in " + path + ", but their report was not: " + Reason(error) +
                           "; no report stands beside them");
    }
    step(RunSaveStep::ReportSaved);
}

// How many names of its own a save may try in the folder of unsaved runs.
constexpr int kOwnNames = 99;

// Saves the pair in the folder of unsaved runs, told in the outcome.
void SaveUnsaved(RunSaveOutcome& outcome, const PairTexts& texts, const std::string& name,
                 const RunReportHeading& heading, const RunSaveHooks& hooks)
{
    const std::string state = hooks.stateFolder.empty() ? UserStateFolder() : hooks.stateFolder;
    if (state.empty()) {
        outcome.notKept = "neither $XDG_STATE_HOME nor the user's home folder is known";
        return;
    }
    outcome.unsavedFolder = state;
    for (const std::string& below : UnsavedRunsFolders()) outcome.unsavedFolder += "/" + below;
    try {
        const plat::Folder own = plat::Folder::OpenPrivate(state, UnsavedRunsFolders());
        for (int attempt = 0; attempt <= kOwnNames; ++attempt) {
            const std::string ownName = RunSaveUnsavedName(name, heading.started, static_cast<int>(::getpid()), attempt);
            // A name that stands is never taken.
            struct stat info {};
            if (own.Look(ownName, info) || own.Look(ownName + ".txt", info)) continue;
            SavePairIn(own, ownName, texts, hooks, [&] {
                ExamineName(own, ownName, own.PathOf(ownName));
                ExamineName(own, ownName + ".txt", own.PathOf(ownName + ".txt"));
            });
            outcome.savedIn = own.PathOf(ownName);
            return;
        }
        outcome.notKept = "no name of their own was free in " + own.Path();
    } catch (const std::exception& error) {
        outcome.notKept = Reason(error);
    }
}

// The texts of the pair; false, with the reason in the outcome, when the results cannot be
// written at all (a document that could never be loaded again is never written).
bool TextsOf(const HostTestSequence& sequence, const std::string& path, const RunReportHeading& heading,
             PairTexts& texts, RunSaveOutcome& outcome)
{
    try {
        auto report = std::make_shared<HostReport>();
        PrintRunReport(report, sequence, heading);
        texts.report = report->Text();
        texts.results = sequence.SaveDocument()->SavedText(path);
        return true;
    } catch (const std::exception& error) {
        outcome.notSaved = "the results were not saved in " + path + ": " + Reason(error) + "; " + path + " and " +
                           path + ".txt are as they were";
        outcome.notKept = "no file could hold them";
        return false;
    }
}

} // namespace

RunSaveTarget::RunSaveTarget(const std::string& path) : mPath(path)
{
    const std::filesystem::path file(path);
    std::string folder = file.parent_path().string();
    if (folder.empty()) folder = ".";
    try {
        mFolder = std::make_unique<plat::Folder>(folder);
    } catch (const plat::FileError& error) {
        if (error.Errno() == ENOENT || error.Errno() == ENOTDIR)
            throw RunSaveRefused("the folder " + folder + " does not exist");
        throw RunSaveRefused("the folder " + folder + " cannot be opened (" + std::strerror(error.Errno()) + ")");
    }
    if (const int err = mFolder->TryMakingAFile(); err != 0)
        throw RunSaveRefused("the folder " + folder + " cannot be written (" + std::strerror(err) + ")");
    if (!file.has_filename()) throw RunSaveRefused(path + " is a folder, not a file");
    mName = file.filename().string();
    // Every name the save makes must fit the folder's limit of a name, and the report's path,
    // the longest one the user is given, the system's limit of a path.
    const long longest = mFolder->LongestName();
    for (const std::string& name : RunSaveNames(mName)) {
        if (longest > 0 && name.size() > static_cast<std::size_t>(longest))
            throw RunSaveRefused("the name is too long: a save makes " + std::to_string(name.size()) +
                                 "-byte names beside it, and the folder takes names of at most " +
                                 std::to_string(longest) + " bytes");
    }
    const std::size_t reportPath = path.size() + 4;
    if (reportPath >= PATH_MAX)
        throw RunSaveRefused("the path is too long: the report's path would be " + std::to_string(reportPath) +
                             " bytes long, and the system takes paths of at most " + std::to_string(PATH_MAX - 1) +
                             " bytes");
    Examine();
    // The lock that saves in the folder take turns by must be one that can be taken; another run
    // that holds it now is waited for at the end.
    try {
        plat::FolderLock lock(*mFolder);
    } catch (const plat::FileError& error) {
        if (error.GetKind() != plat::FileError::Kind::Locked)
            throw RunSaveRefused("the folder " + folder + " takes no lock that saves could take turns by: " +
                                 error.what());
    }
}

RunSaveTarget::~RunSaveTarget() = default;

void RunSaveTarget::Examine() const
{
    ExamineName(*mFolder, mName, mPath);
    ExamineName(*mFolder, mName + ".txt", mPath + ".txt, where the report goes,");
}

std::string RunSaveUnsavedName(const std::string& name, std::chrono::system_clock::time_point started, int pid,
                               int attempt)
{
    const std::filesystem::path file(name);
    // Cut on a character's first byte, so that a cut name is still UTF-8.
    auto cut = [](std::string text, std::size_t most) {
        if (text.size() <= most) return text;
        std::size_t at = most;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        text.resize(at);
        return text;
    };
    const std::time_t seconds = std::chrono::system_clock::to_time_t(started);
    std::tm utc{};
    char when[32] = "00000000-000000";
    if (::gmtime_r(&seconds, &utc)) std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &utc);
    std::string own = cut(file.stem().string(), 64) + "-" + when + "-" + std::to_string(pid);
    if (attempt > 0) own += "-" + std::to_string(attempt);
    return own + cut(file.extension().string(), 16);
}

std::vector<std::string> RunSaveNames(const std::string& name)
{
    return {name, name + ".txt", plat::PendingFile::LongestTemporaryName(name),
            plat::PendingFile::LongestTemporaryName(name + ".txt")};
}

std::string UserStateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return state;
    std::string home;
    if (const char* set = std::getenv("HOME"); set && set[0] == '/') {
        home = set;
    } else {
        struct passwd entry {};
        struct passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
            found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    return home.empty() ? std::string() : home + "/.local/state";
}

std::vector<std::string> UnsavedRunsFolders()
{
    return {"zarvik", "unsaved"};
}

RunSaveOutcome SaveRunFiles(const HostTestSequence& sequence, const RunSaveTarget& target,
                            const RunReportHeading& heading, const RunSaveHooks& hooks)
{
    RunSaveOutcome outcome;
    PairTexts texts;
    if (!TextsOf(sequence, target.Path(), heading, texts, outcome)) return outcome;
    try {
        SavePairIn(target.Folder(), target.Name(), texts, hooks, [&] { target.Examine(); });
        outcome.savedIn = target.Path();
        return outcome;
    } catch (const PairNotSaved& error) {
        outcome.notSaved = error.what();
    }
    SaveUnsaved(outcome, texts, target.Name(), heading, hooks);
    return outcome;
}

RunSaveOutcome SaveRunFiles(const HostTestSequence& sequence, const std::string& path, const RunReportHeading& heading,
                            const RunSaveHooks& hooks)
{
    std::unique_ptr<RunSaveTarget> target;
    try {
        target = std::make_unique<RunSaveTarget>(path);
    } catch (const RunSaveRefused& error) {
        RunSaveOutcome outcome;
        PairTexts texts;
        if (!TextsOf(sequence, path, heading, texts, outcome)) return outcome;
        outcome.notSaved = "the results were not saved in " + path + ": " + error.what() + "; " + path + " and " +
                           path + ".txt are as they were";
        const std::filesystem::path file(path);
        SaveUnsaved(outcome, texts, file.has_filename() ? file.filename().string() : std::string("results.xml"),
                    heading, hooks);
        return outcome;
    }
    return SaveRunFiles(sequence, *target, heading, hooks);
}

} // namespace host
