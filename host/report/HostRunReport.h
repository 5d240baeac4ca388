#pragma once

#include "host/interfaces/HostForward.h"

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {
class Folder;
}

namespace host {

class HostReport;
class HostTestSequence;

// What the readable report of one run opens with, besides the analyzer units the sequence
// recorded: when the run started, and whether it ran on the built-in simulated analyzer.
struct RunReportHeading {
    std::chrono::system_clock::time_point started;
    bool simulated = false;
};

// Writes the readable report of a run: the heading (the date and time the run started, in
// UTC; each analyzer unit of the sequence's list with its type, serial number and firmware;
// for a run on the built-in simulated analyzer a line saying that the results come from it),
// then each element as it prints itself, given (in a HostTestElement::PrintSubject) its outcome
// in the run and the line naming the unit its result was measured with: the list may hold units
// that no kept result was measured with, so only that line ties a result to its unit.
void PrintRunReport(const std::shared_ptr<HostReport>& report, const HostTestSequence& sequence,
                    const RunReportHeading& heading);

// The date and time as the report heading shows it: "2026-12-10 14:05:09 UTC".
std::string RunTimeText(std::chrono::system_clock::time_point when);

// The steps of a save of the pair in one folder, in their order.
enum class RunSaveStep {
    Locked,        // this save holds the lock of the folder; nothing is changed yet
    Prepared,      // both new files are written in full beside their places, not yet in them
    ReportRemoved, // the previous report is gone; the previous results are still in place
    ResultsSaved,  // the new results are in place, their report not yet
    ReportSaved,   // both are in place
};

// How long a save waits for another process's save in the same folder before it saves in the
// folder of unsaved runs, and how often it says that it still waits.
constexpr std::chrono::seconds RunSaveWait{30};
constexpr std::chrono::seconds RunSaveRemindEvery{5};

// What the caller of SaveRunFiles is told while it saves, how long it waits, and where it
// saves what it cannot save as asked.
struct RunSaveHooks {
    // Called, with the folder's path, when another process saves in the same folder and this
    // save waits for it (first true), and then every remindEvery while it still waits (first
    // false).
    std::function<void(bool first, const std::string& folder)> onWait;
    // Asked while the save waits; true ends the wait at once, and the pair goes to the folder of
    // unsaved runs.
    std::function<bool()> stopWaiting;
    // Called after each step, with the folder's path (a test ends the save there, or changes
    // the folder, to see what each moment leaves).
    std::function<void(RunSaveStep, const std::string& folder)> afterStep;
    std::chrono::milliseconds wait = RunSaveWait;
    std::chrono::milliseconds remindEvery = RunSaveRemindEvery;
    // The user's folder of state ($XDG_STATE_HOME); empty: UserStateFolder().
    std::string stateFolder;
};

// Why a save of the pair at a path can never be made, found by its first steps.
class RunSaveRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a run's pair is to be saved, as the save's first steps find it: FILE's folder opened
// once and kept open, so that the check of a path before a run and its save at the end meet the
// same folder, and the check lets through only what the save can do.
class RunSaveTarget {
public:
    // The first steps of a save of the pair at the path, up to where it would write: opens the
    // folder; refuses a path with no file name, names the save would make that the folder does
    // not take (the results, the report, their temporaries) or a path of the report longer than
    // the system takes, a folder that takes no file (tried by making one) or no lock; and
    // Examine(). Raises RunSaveRefused with the reason in words.
    explicit RunSaveTarget(const std::string& path);
    ~RunSaveTarget();
    RunSaveTarget(const RunSaveTarget&) = delete;
    RunSaveTarget& operator=(const RunSaveTarget&) = delete;

    const std::string& Path() const { return mPath; }
    const std::string& Name() const { return mName; }
    const plat::Folder& Folder() const { return *mFolder; }

    // Looks at what stands at FILE and FILE.txt now, not following a link: nothing or a regular
    // file that the save may replace passes; a symbolic link, a folder, anything else that is no
    // regular file, and another user's file in a folder with the sticky bit that lets only its
    // owner replace it (unless the process may) raise RunSaveRefused.
    void Examine() const;

private:
    std::string mPath;
    std::string mName;
    std::unique_ptr<plat::Folder> mFolder;
};

// Where SaveRunFiles saved the pair, and why not where it was asked to.
struct RunSaveOutcome {
    // The path of the results (the report is beside it, + ".txt"): the path asked for, a path in
    // the folder of unsaved runs, or empty when the pair was saved nowhere.
    std::string savedIn;
    // Why the pair is not at the path asked for, and what stands there now ("the results were
    // not saved in FILE: ...; FILE and FILE.txt are as they were"); empty when it is.
    std::string notSaved;
    // Why the folder of unsaved runs did not take the pair either; empty when it did.
    std::string notKept;
    // The folder of unsaved runs, as far as it was found.
    std::string unsavedFolder;

    bool AsAsked() const { return notSaved.empty(); }
};

// Saves the results of a run (the sequence's document) at the target's path and its readable
// report (PrintRunReport) at the path + ".txt" as one pair: a report never stands beside the
// results of another run. Saves in one folder take turns by a lock of the folder itself
// (plat::FolderLock), so that there is no lock file that anyone could plant, link or hold; lock
// files of earlier versions (".FILE.lock") are left alone and never used. Under the lock the
// save looks at both places again (RunSaveTarget::Examine), writes both files in full beside
// them, then removes the previous report (looked at once more), puts the results in place and
// then the report, so that a save ended at any moment leaves the previous pair, the previous
// results alone, the new results alone or the new pair. Temporary files that killed saves of
// the pair left are removed once they are provably abandoned.
//
// Nothing measured is lost to what stops that save (another run keeping the folder locked for
// longer than the wait, a wait ended by stopWaiting, a file planted meanwhile, a full disk, an
// error of the disk): the pair is then saved in the folder of unsaved runs, under a name of its
// own (RunSaveUnsavedName), and the outcome says where and why.
RunSaveOutcome SaveRunFiles(const HostTestSequence& sequence, const RunSaveTarget& target,
                            const RunReportHeading& heading, const RunSaveHooks& hooks = {});
// The same with the target found at the path first; a path refused there is a reason too.
RunSaveOutcome SaveRunFiles(const HostTestSequence& sequence, const std::string& path, const RunReportHeading& heading,
                            const RunSaveHooks& hooks = {});

// The user's folder of state: $XDG_STATE_HOME when it is an absolute path, else
// $HOME/.local/state (the home from the user database when $HOME is not set); empty when
// neither is known.
std::string UserStateFolder();

// The folder of unsaved runs below the folder of state: zarvik/unsaved, made 0700 and the
// user's own, writable by no one else.
std::vector<std::string> UnsavedRunsFolders();

// The name of its own under which a run that started then in the process is saved in the
// folder of unsaved runs: FILE's stem (at most 64 bytes of it) + "-" + the start in UTC
// (yyyymmdd-hhmmss) + "-" + the process id (+ "-" + the attempt after the first) + FILE's
// extension (at most 16 bytes): "results-20261210-140509-4711.xml".
std::string RunSaveUnsavedName(const std::string& name, std::chrono::system_clock::time_point started, int pid,
                               int attempt);

// Every name a save of the file name makes in its folder, the longest of each kind: the
// results, the report and their temporaries.
std::vector<std::string> RunSaveNames(const std::string& name);

} // namespace host
