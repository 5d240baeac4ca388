// zarvik-host run at its end: what the table and the report say of skipped tests, and the results
// and the report saved as one pair of this run whatever signals and other runs do meanwhile. A
// save in progress is held where it begins by holding the lock that saves in one folder take
// turns by, as another run's save would. Every test type in every outcome is run in-process on
// a virtual clock, by the run's automatic operator against the simulated analyzer, to compare
// the table with the report and the saved results value by value.
#include "support/HostProgram.h"

#include "apps/host/ResultTable.h"
#include "host/documents/HostXmlDocument.h"
#include "host/units/HostMtiSettings.h"
#include "operator/GuideWindowScene.h"
#include "operator/Operator.h"
#include "operator/Recipes.h"
#include "operator/recipes/SimulationRecipes.h"
#include "platform/serial/PortMap.h"
#include "platform/ui/MessageBox.h"
#include "simulator/Analyzer.h"
#include "simulator/SimDevice.h"
#include "support/VirtualLoop.h"

#include "host/documents/HostLoadLog.h"
#include "host/elements/HostTestSequence.h"
#include "host/interfaces/IPlugIn.h"
#include "host/report/HostReport.h"
#include "host/report/HostRunReport.h"
#include "platform/base/FileIo.h"
#include "platform/com/ComRuntime.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <memory>
#include <pthread.h>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Outcome = ztesting::ProgramOutcome;
using ztesting::ReadAll;
constexpr auto npos = std::string::npos;

class RunSave : public ::testing::Test {
protected:
    RunSave() { mHost.SetLeadingArguments({"--registry", mHost.File("registry")}); }

    // Holds the lock of the saves in the result file's folder, as a save in progress does.
    std::unique_ptr<plat::FolderLock> HoldTheSave() const
    {
        return std::make_unique<plat::FolderLock>(plat::Folder(mHost.Folder()));
    }
    // Waits until the run waits for the save held by the test.
    bool WaitsToSave(pid_t pid) const
    {
        return mHost.WaitForError("another run is saving in " + mHost.Folder() + "; waiting until it has\n", pid) !=
               npos;
    }
    // Lets the held save end and sends the signal as the run's save goes on: the run is stopped
    // while the lock is let go and the signal sent, so that it finds the lock free as it goes on.
    static void SignalAsTheSaveGoesOn(pid_t pid, std::unique_ptr<plat::FolderLock>& held, int signal)
    {
        ::kill(pid, SIGSTOP);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!Stopped(pid) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
        held.reset();
        ::kill(pid, signal);
        ::kill(pid, SIGCONT);
    }
    static bool Stopped(pid_t pid)
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("State:")) return line.find('T') != npos;
        }
        return false;
    }
    // Sends the signal and waits until the run has taken it.
    static void Signal(pid_t pid, int signal) { ztesting::SignalAndWaitUntilTaken(pid, signal); }
    // Whether the results and the report are both there and of the run of that one test.
    void ExpectThePairOf(const std::string& testId, const std::string& testName, const std::string& outcome) const
    {
        EXPECT_NE(ReadAll(mOut).find("TestID=\"" + testId + "\""), npos) << ReadAll(mOut);
        EXPECT_NE(ReadAll(mOut + ".txt").find("\n" + testName + "\nOutcome: " + outcome + "\n"), npos)
            << ReadAll(mOut + ".txt");
    }

    ztesting::HostProgram mHost{"zarvik-run-save", "env-registry"};
    const std::string mOut = mHost.File("results.xml");
};

// A test left not applicable after its measurement, and a test skipped before its start, read
// skipped in the table and in the report; the saved results keep no values of either, and
// neither form prints the values measured, nor a verdict.
TEST_F(RunSave, SkippedTestsReadSkippedAndTheirValuesHaveNoVerdict)
{
    const pid_t pid = mHost.StartAttended(
        {"run", "--port", "1", "--device", "sim", "--operator", "person", "--out", mOut, "100", "200"});
    std::size_t seen = mHost.WaitForError("buttons: start", pid);
    ASSERT_NE(seen, npos) << mHost.ErrorText();
    mHost.Type("start");
    ASSERT_NE(seen = mHost.WaitForError("instruction (discharge): Defibrillate Now\n", pid, seen), npos);
    mHost.Type("discharge 150");
    ASSERT_NE(seen = mHost.WaitForError("outcome: test 100 failed\n", pid, seen), npos) << mHost.ErrorText();
    ASSERT_NE(seen = mHost.WaitForError("buttons: next", pid, seen), npos) << mHost.ErrorText();
    mHost.Type("n/a");
    ASSERT_NE(seen = mHost.WaitForError("== test 200: ", pid, seen), npos) << mHost.ErrorText();
    ASSERT_NE(seen = mHost.WaitForError("buttons: start", pid, seen), npos) << mHost.ErrorText();
    mHost.Type("skip");
    Outcome run = mHost.Finish(pid);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "100\tskipped\n"
                       "\tENGY\t\tJ\t\n"
                       "\tPEAV\t\tV\t\n"
                       "\tPEAC\t\tA\t\n"
                       "\tPULW\t\tms\t\n"
                       "200\tskipped\n");
    const std::string report = ReadAll(mOut + ".txt");
    EXPECT_NE(report.find("\nEnergy measurement\nOutcome: skipped\n"), npos) << report;
    EXPECT_NE(report.find("\nCharge time\nOutcome: skipped\n"), npos) << report;
}

// One measurement as a form reads it: whether it shows a value, the value (a number where it is
// one, "True" or "False" for a verdict the operator gave), and its verdict in lower case.
struct ReadValue {
    bool shown = false;
    std::string value;
    std::string verdict;
};

std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The rows of the table a run prints, by test: each measurement line after its test's line.
std::vector<std::vector<ReadValue>> TableValues(const std::string& table, std::vector<std::string>& outcomes)
{
    std::vector<std::vector<ReadValue>> tests;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        if (line.empty()) continue;
        if (line.back() == '\t') cells.push_back("");
        if (line[0] != '\t') {
            outcomes.push_back(cells.at(1));
            tests.emplace_back();
            continue;
        }
        EXPECT_EQ(cells.size(), 5u) << line;
        if (cells.size() != 5 || tests.empty()) continue;
        std::string value = cells[2];
        if (value == "passed" || value == "failed") value = value == "passed" ? "True" : "False";
        tests.back().push_back({!value.empty(), value, cells[4]});
    }
    return tests;
}

// The result tables of a report, in order: each measurement row's value and verdict cells.
std::vector<std::vector<ReadValue>> ReportValues(const host::HostReport& report)
{
    std::vector<std::vector<ReadValue>> tables;
    for (const auto& table : report.Tables()) {
        if (table.header.find("Result:") == std::string::npos) continue;
        tables.emplace_back();
        std::istringstream rows(table.rows);
        for (std::string row; std::getline(rows, row, ';');) {
            std::vector<std::string> cells;
            std::istringstream fields(row);
            for (std::string cell; std::getline(fields, cell, '|');) cells.push_back(cell);
            while (cells.size() < 6) cells.push_back("");
            std::string value;
            for (char c : cells[3]) {
                if (c != ' ') value += c; // a thousands separator is a blank
            }
            tables.back().push_back({!value.empty(), value, Lower(cells[5])});
        }
    }
    return tables;
}

// Whether two texts of one value read the same: equal, or numbers that agree to the digits the
// report prints.
bool SameValue(const std::string& table, const std::string& report)
{
    if (table == report) return true;
    try {
        const double printed = std::stod(report);
        const std::size_t point = report.find('.');
        const int decimals = point == std::string::npos ? 0 : static_cast<int>(report.size() - point - 1);
        return std::fabs(std::stod(table) - printed) <= 0.5 * std::pow(10.0, -decimals) + 1e-9;
    } catch (const std::exception&) {
        return false;
    }
}

// The result tables of a readable report, in order: each row's value and verdict, read at the
// columns of the table's header (the value column is right-aligned, the verdict left-aligned).
std::vector<std::vector<ReadValue>> ReportListing(const std::string& report)
{
    std::vector<std::vector<ReadValue>> tables;
    std::istringstream lines(report);
    std::string header;
    bool inRows = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Result:") != std::string::npos) {
            header = line;
            tables.emplace_back();
            continue;
        }
        if (header.empty()) continue;
        if (line.starts_with("---")) {
            if (inRows) header.clear();
            inRows = !inRows;
            continue;
        }
        const std::size_t presetEnd = header.find("Preset Value") + 12;
        const std::size_t valueEnd = header.find("Value", presetEnd) + 5;
        const std::size_t verdictAt = header.find("Verdict");
        auto cell = [&](std::size_t from, std::size_t to) {
            std::string text = from < line.size() ? line.substr(from, to - from) : std::string();
            std::string kept;
            for (char c : text) {
                if (c != ' ') kept += c;
            }
            return kept;
        };
        const std::string value = cell(presetEnd, valueEnd);
        tables.back().push_back({!value.empty(), value, Lower(cell(verdictAt, std::string::npos))});
    }
    return tables;
}

// Compares the measurement lines of a run's table with the result tables of a report, test by
// test and row by row: the same values shown, and the same verdicts.
void ExpectTheSameValues(const std::vector<std::vector<ReadValue>>& tableValues,
                         const std::vector<std::vector<ReadValue>>& reportValues)
{
    std::vector<std::vector<ReadValue>> listed;
    for (const auto& values : tableValues) {
        if (!values.empty()) listed.push_back(values);
    }
    ASSERT_EQ(listed.size(), reportValues.size());
    for (std::size_t t = 0; t < listed.size(); ++t) {
        ASSERT_EQ(listed[t].size(), reportValues[t].size()) << "listed test " << t;
        for (std::size_t m = 0; m < listed[t].size(); ++m) {
            SCOPED_TRACE(::testing::Message() << "listed test " << t << ", measurement " << m);
            const ReadValue& inTable = listed[t][m];
            const ReadValue& inReport = reportValues[t][m];
            EXPECT_EQ(inTable.shown, inReport.shown) << inTable.value << " / " << inReport.value;
            if (inTable.shown && inReport.shown) {
                EXPECT_TRUE(SameValue(inTable.value, inReport.value)) << inTable.value << " / " << inReport.value;
            }
            EXPECT_EQ(inTable.verdict, inReport.verdict);
        }
    }
}

// The words after "Outcome: " in a readable report, one per test, and the report after its
// heading.
std::vector<std::string> OutcomeWords(const std::string& report)
{
    std::vector<std::string> words;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Outcome: ", 0) == 0) words.push_back(line.substr(9));
    }
    return words;
}
std::string AfterTheHeading(const std::string& report)
{
    return report.substr(std::min(report.find("\n\n"), report.size()));
}

// FILE loaded again, as the host loads a saved sequence, and printed as the run printed it.
std::string ReopenedReport(const std::string& path, const std::shared_ptr<host::HostLoadLog>& log)
{
    ztesting::TempRegistry registry;
    for (const char* name : {"telvoView", "telvoTGCL2", "telvoZarvikVti", "telvoZarvikTest", "telvoZarvik"})
        plat::RegisterServerLibrary(std::string(ZARVIK_LIBRARY_DIR) + "/lib" + name + ".so");
    auto plugIn = plat::CreateObjectAs<host::IPlugIn>("TelvoZARVIK.CZARVIKPlugIn");
    if (!plugIn) return {};
    plugIn->Initialize(std::make_shared<host::HostLoadLog>());
    auto sequence = std::make_shared<host::HostTestSequence>(plugIn);
    sequence->Load(path, log);
    auto report = std::make_shared<host::HostReport>();
    host::PrintRunReport(report, *sequence, host::RunReportHeading{});
    return report->Text();
}

// Every outcome a test can have reads the same in the table, the report and the report of the
// saved results loaded again: passed, failed, not rated (stopped in its measurement), skipped
// after a failed measurement (N/A: the saved result keeps no values, and no form shows them) and
// before its start, aborted after a passed measurement (the person confirmed that its result is
// discarded, but it was run) and not run (after the abort). Each value reads the same in the
// table and the report, with the same verdict. The console tells the abort as the outcome it is.
TEST_F(RunSave, EveryOutcomeReadsTheSameInTheTableTheReportAndTheReopenedResults)
{
    const pid_t pid = mHost.StartAttended({"run", "--port", "1", "--device", "sim", "--operator", "person", "--out",
                                           mOut, "100", "100", "100", "100", "100", "100", "200"});
    std::size_t seen = 0;
    auto see = [&](const std::string& text) {
        seen = mHost.WaitForError(text, pid, seen);
        return seen != npos;
    };
    auto measure = [&](const std::string& discharge, const std::string& outcome) {
        return see("buttons: start") && mHost.Type("start") && see("instruction (discharge): Defibrillate Now\n") &&
               mHost.Type(discharge) && see("outcome: test 100 " + outcome + "\nbuttons: ");
    };
    ASSERT_TRUE(measure("discharge 100", "passed")) << mHost.ErrorText();
    mHost.Type("next");
    ASSERT_TRUE(see("== test 100: ") && measure("discharge 150", "failed")) << mHost.ErrorText();
    mHost.Type("next");
    ASSERT_TRUE(see("== test 100: ") && measure("stop", "not rated")) << mHost.ErrorText();
    mHost.Type("next");
    ASSERT_TRUE(see("== test 100: ") && measure("discharge 150", "failed")) << mHost.ErrorText();
    mHost.Type("n/a");
    ASSERT_TRUE(see("== test 100: ") && see("buttons: start")) << mHost.ErrorText();
    mHost.Type("skip");
    ASSERT_TRUE(see("== test 100: ") && measure("discharge 100", "passed")) << mHost.ErrorText();
    mHost.Type("abort");
    ASSERT_TRUE(see("answer with: yes, no\n")) << mHost.ErrorText();
    mHost.Type("yes");
    ASSERT_TRUE(see("outcome: test 100 aborted\n")) << mHost.ErrorText();
    Outcome run = mHost.Finish(pid);
    EXPECT_EQ(run.status, 1) << run.err;

    const std::vector<std::string> outcomes{"passed", "failed", "not rated", "skipped", "skipped", "aborted", "not run"};
    std::vector<std::string> table;
    const auto tableValues = TableValues(run.out, table);
    EXPECT_EQ(table, outcomes) << run.out;
    // The aborted test's result is discarded: it has no values.
    EXPECT_NE(run.out.find("100\taborted\n200\tnot run\n"), npos) << run.out;

    const std::string report = ReadAll(mOut + ".txt");
    EXPECT_EQ(OutcomeWords(report), outcomes) << report;
    auto log = std::make_shared<host::HostLoadLog>();
    const std::string reopened = ReopenedReport(mOut, log);
    EXPECT_EQ(OutcomeWords(reopened), outcomes) << reopened;
    EXPECT_EQ(AfterTheHeading(reopened), AfterTheHeading(report));
    EXPECT_EQ(log->ToText().find("severity 2"), npos) << log->ToText();
    ExpectTheSameValues(tableValues, ReportListing(report));
    // The values no limit rates have no verdict in either form.
    EXPECT_NE(run.out.find("\tPEAV\t1414\tV\t\n"), npos) << run.out;
}

// A battery test aborted in the middle of its series reads aborted as well, everywhere.
TEST_F(RunSave, ABatteryTestAbortedInItsSeriesReadsAborted)
{
    const pid_t pid = mHost.StartAttended(
        {"run", "--port", "1", "--device", "sim", "--operator", "person", "--out", mOut, "900", "100"});
    std::size_t seen = 0;
    auto typeAndSee = [&](const std::string& line, const std::string& text) {
        if (!line.empty()) mHost.Type(line);
        seen = mHost.WaitForError(text, pid, seen);
        return seen != npos;
    };
    ASSERT_TRUE(typeAndSee("", "buttons: start")) << mHost.ErrorText();
    ASSERT_TRUE(typeAndSee("start", "Charge and discharge repeatedly")) << mHost.ErrorText();
    ASSERT_TRUE(typeAndSee("charge 6.5", "zarvik-host: charged the defibrillator")) << mHost.ErrorText();
    ASSERT_TRUE(typeAndSee("abort", "answer with: yes, no\n")) << mHost.ErrorText();
    ASSERT_TRUE(typeAndSee("yes", "outcome: test 900 aborted\n")) << mHost.ErrorText();
    Outcome run = mHost.Finish(pid);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "900\taborted\n100\tnot run\n");
    const std::vector<std::string> outcomes{"aborted", "not run"};
    EXPECT_EQ(OutcomeWords(ReadAll(mOut + ".txt")), outcomes);
    EXPECT_EQ(OutcomeWords(ReopenedReport(mOut, std::make_shared<host::HostLoadLog>())), outcomes);
}

// A results file reopened reads each test as its result says, and needs the stored outcome only
// for a test that left no result; a file without stored outcomes (an older one) loads as it did.
// A stored outcome that the file's own result, or its lack of one, contradicts is told in the
// load log and printed beside the outcome the test reads as, never alone.
TEST_F(RunSave, AReopenedOutcomeIsOneItsResultAllows)
{
    Outcome run = mHost.Run({"run", "--port", "1", "--device", "sim", "--out", mOut, "100", "200"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string saved = ReadAll(mOut);
    // The first test's stored outcome replaced, and its result removed when asked.
    auto edited = [&](const std::string& outcome, bool withResult) {
        std::string text = saved;
        const std::string stored = " Outcome=\"passed\"";
        text.replace(text.find(stored), stored.size(), outcome.empty() ? "" : " Outcome=\"" + outcome + "\"");
        if (!withResult) {
            const auto begin = text.find("<ResultItem");
            const std::string end = "</ResultItem>";
            text.erase(begin, text.find(end, begin) + end.size() - begin);
        }
        return text;
    };
    struct Case {
        const char* name;
        std::string outcome; // stored for the first test; "" for none
        bool withResult;
        std::string reads;
        bool told;
    };
    const Case cases[] = {
        {"as saved", "passed", true, "passed", false},
        {"an older file", "", true, "passed", false},
        {"an older file's test without a result", "", false, "not run", false},
        {"aborted", "aborted", false, "aborted", false},
        {"skipped", "skipped", false, "skipped", false},
        {"not run", "not run", false, "not run", false},
        {"failed over a passed result", "failed", true, "passed (the file also stores the outcome 'failed')", true},
        {"skipped over a result", "skipped", true, "passed (the file also stores the outcome 'skipped')", true},
        {"passed without a result", "passed", false, "not run (the file also stores the outcome 'passed')", true},
        {"a word of no outcome", "done", false, "not run (the file also stores the outcome 'done')", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = mHost.File("edited.xml");
        ztesting::WriteAll(path, edited(c.outcome, c.withResult));
        auto log = std::make_shared<host::HostLoadLog>();
        const std::string reopened = ReopenedReport(path, log);
        EXPECT_EQ(OutcomeWords(reopened), (std::vector<std::string>{c.reads, "passed"})) << reopened;
        EXPECT_EQ(log->ToText().find("severity 2") != npos, c.told) << log->ToText();
        if (c.told) {
            EXPECT_NE(log->ToText().find("test ID '100' stores the outcome '" + c.outcome + "'"), npos)
                << log->ToText();
        }
    }
}

// Each test of a reopened results file names the unit its result refers to, and says so where
// the file records none, or one its list of units lacks; a test without a result names none. An
// index that is no unit's index is told in the load log as one the list lacks is.
TEST_F(RunSave, AReopenedReportNamesTheUnitOfEachResult)
{
    Outcome run = mHost.Run({"run", "--port", "1", "--device", "sim", "--out", mOut, "100"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string saved = ReadAll(mOut);
    struct Case {
        const char* name;
        std::string from, to; // the edit of the saved file
        std::string line;     // the line after the outcome
        std::string told;     // in the load log; nothing is logged without it
    };
    const std::string noUnit = "Measured with: no analyzer unit recorded";
    const std::string simulated = "Measured with: ZARVIK, serial number SIMULATED, firmware SIMULATED";
    const Case cases[] = {
        {"as saved", "", "", simulated, ""},
        {"a unit the list lacks", "<ResultItem MTI=\"1\"", "<ResultItem MTI=\"5\"",
         "Measured with: analyzer unit 5, which the list of units lacks",
         "names the analyzer unit 5, which the list of units lacks"},
        {"no unit", "<ResultItem MTI=\"1\"", "<ResultItem", noUnit, ""},
        {"no result", "<ResultItem MTI=\"1\"", "<Ignored", "---", ""},
        {"a word", "<ResultItem MTI=\"1\"", "<ResultItem MTI=\"x\"", noUnit,
         "names the analyzer unit '%%2', which is no unit's index; it reads as no analyzer unit recorded"},
        {"a negative index", "<ResultItem MTI=\"1\"", "<ResultItem MTI=\"-5\"", noUnit,
         "names the analyzer unit '%%2', which is no unit's index; it reads as no analyzer unit recorded"},
        {"a number with letters after it", "<ResultItem MTI=\"1\"", "<ResultItem MTI=\"1abc\"", simulated,
         "names the analyzer unit '%%2', which is no unit's index; it reads as the unit 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = saved;
        if (!c.from.empty()) {
            text.replace(text.find(c.from), c.from.size(), c.to);
            if (c.to == "<Ignored") text.replace(text.find("</ResultItem>"), 13, "</Ignored>");
        }
        const std::string path = mHost.File("edited.xml");
        ztesting::WriteAll(path, text);
        auto log = std::make_shared<host::HostLoadLog>();
        const std::string reopened = ReopenedReport(path, log);
        if (c.told.empty()) {
            EXPECT_EQ(log->ToText().find("analyzer unit"), npos) << log->ToText();
        } else {
            EXPECT_NE(log->ToText().find(c.told), npos) << log->ToText();
        }
        const auto outcome = reopened.find("\nOutcome: ");
        ASSERT_NE(outcome, npos) << reopened;
        const auto next = reopened.find('\n', outcome + 1) + 1;
        EXPECT_EQ(reopened.substr(next, reopened.find('\n', next) - next).substr(0, c.line.size()), c.line)
            << reopened;
    }
}

// A signal while the results are saved only records itself: the save ends with both files of
// this run, and the exit status names the signal.
TEST_F(RunSave, ASignalDuringTheSaveCostsNothing)
{
    for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        std::filesystem::remove(mOut);
        std::filesystem::remove(mOut + ".txt");
        auto held = HoldTheSave();
        const pid_t pid = mHost.Start({"run", "--port", "1", "--device", "sim", "--out", mOut, "100"});
        ASSERT_TRUE(WaitsToSave(pid)) << mHost.ErrorText();
        SignalAsTheSaveGoesOn(pid, held, signal);
        Outcome run = mHost.Finish(pid);
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        EXPECT_EQ(run.out.rfind("100\tpassed\n", 0), 0u) << run.out;
        EXPECT_NE(run.err.find("results saved in " + mOut + ", the report in " + mOut + ".txt\n"), npos) << run.err;
        ExpectThePairOf("100", "Energy measurement", "passed");
    }
}

// A logout sends SIGTERM, then SIGHUP: the first leaves the attended run, the second comes
// during the save and costs nothing; the exit status is the first one's.
TEST_F(RunSave, ALogoutsSecondSignalComesDuringTheSave)
{
    auto held = HoldTheSave();
    const pid_t pid = mHost.StartAttended(
        {"run", "--port", "1", "--device", "sim", "--operator", "person", "--out", mOut, "100", "200"});
    ASSERT_NE(mHost.WaitForError("buttons: start", pid), npos) << mHost.ErrorText();
    Signal(pid, SIGTERM);
    ASSERT_TRUE(WaitsToSave(pid)) << mHost.ErrorText();
    SignalAsTheSaveGoesOn(pid, held, SIGHUP);
    Outcome run = mHost.Finish(pid);
    EXPECT_EQ(run.status, 143) << run.err;
    EXPECT_EQ(run.out.rfind("100\tnot rated\n", 0), 0u) << run.out;
    EXPECT_TRUE(run.out.ends_with("\n200\tnot run\n")) << run.out;
    EXPECT_NE(run.err.find("results saved in " + mOut), npos) << run.err;
    ExpectThePairOf("200", "Charge time", "not run");
}

// A signal sent while the run starts up, before its first test, ends the run there: nothing
// is run, the tests are printed and saved as not run, and the exit status names the signal. The
// signal is sent before the program could catch it, blocked as the program inherits it, and
// must be heard once the run catches signals.
TEST_F(RunSave, ASignalDuringTheStartUpEndsTheRunBeforeItsFirstTest)
{
    for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        sigset_t blocked;
        sigset_t before;
        ::sigemptyset(&blocked);
        ::sigaddset(&blocked, signal);
        ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
        const pid_t pid = mHost.Start({"run", "--port", "1", "--device", "sim", "--out", mOut, "100", "200"});
        ::kill(pid, signal);
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        Outcome run = mHost.Finish(pid);
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        EXPECT_EQ(run.out, "100\tnot run\n200\tnot run\n") << run.err;
        EXPECT_NE(run.err.find("before the first test; no test is run\n"), npos) << run.err;
        EXPECT_EQ(run.err.find("operator:"), npos) << run.err;
        ExpectThePairOf("200", "Charge time", "not run");
    }
}

// Two runs saving one file take turns: while one saves, the other waits and writes nothing, and
// at the end the results and the report are of one run.
TEST_F(RunSave, TwoRunsSavingOneFileTakeTurns)
{
    ztesting::HostProgram other{"zarvik-run-save-other", "env-registry"};
    other.SetLeadingArguments({"--registry", other.File("registry")});
    auto held = HoldTheSave();
    const pid_t first = mHost.Start({"run", "--port", "1", "--device", "sim", "--out", mOut, "100"});
    const pid_t second = other.Start({"run", "--port", "1", "--device", "sim", "--out", mOut, "200"});
    ASSERT_TRUE(WaitsToSave(first)) << mHost.ErrorText();
    ASSERT_NE(other.WaitForError("another run is saving in " + mHost.Folder(), second), npos) << other.ErrorText();
    EXPECT_FALSE(std::filesystem::exists(mOut));
    EXPECT_FALSE(std::filesystem::exists(mOut + ".txt"));
    held.reset();
    for (const Outcome& run : {mHost.Finish(first), other.Finish(second)}) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("results saved in " + mOut), npos) << run.err;
    }
    if (ReadAll(mOut).find("TestID=\"100\"") != npos) {
        ExpectThePairOf("100", "Energy measurement", "passed");
    } else {
        ExpectThePairOf("200", "Charge time", "passed");
    }
}

// The path of the results that the run's last line names as saved in the folder of unsaved
// runs, and why they were not saved where asked; empty when it names none.
std::pair<std::string, std::string> SavedElsewhere(const std::string& err)
{
    const auto lines = ztesting::SplitLines(err);
    const std::string last = lines.empty() ? std::string() : lines.back();
    const std::string saved = "; they were saved in ";
    const auto at = last.find(saved);
    const auto report = last.find(", the report in ", at);
    if (at == npos || report == npos) return {};
    return {last.substr(at + saved.size(), report - at - saved.size()), last.substr(0, at)};
}

// What another program or user puts at FILE or FILE.txt while the run's save waits (a folder, a
// FIFO, a link) is left as it was, and so are the previous results; the pair goes to the
// folder of unsaved runs, which the last line names, saying why FILE was not saved; status 3.
TEST_F(RunSave, WhatIsPutAtTheFilesWhileTheRunWaitsToSaveIsLeftAndThePairGoesElsewhere)
{
    struct Case {
        std::string at;
        std::function<void(const std::string&)> make;
        std::string why;
    };
    auto folder = [](const std::string& at) { std::filesystem::create_directory(at); };
    auto fifo = [](const std::string& at) { ::mkfifo(at.c_str(), 0666); };
    auto link = [](const std::string& at) { ::symlink("/etc/hostname", at.c_str()); };
    const Case cases[] = {
        {mOut + ".txt", folder, mOut + ".txt, where the report goes, is a folder, not a file"},
        {mOut, fifo, mOut + " is not a regular file (a device, a FIFO or a socket), which a save never replaces"},
        {mOut, link, mOut + " is a symbolic link, which a save never follows or replaces"},
        {mOut + ".txt", link, mOut + ".txt, where the report goes, is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::filesystem::remove_all(mOut);
        std::filesystem::remove_all(mOut + ".txt");
        if (c.at != mOut) ztesting::WriteAll(mOut, "the previous results");
        auto held = HoldTheSave();
        const pid_t pid = mHost.Start({"run", "--port", "1", "--device", "sim", "--out", mOut, "100"});
        ASSERT_TRUE(WaitsToSave(pid)) << mHost.ErrorText();
        c.make(c.at);
        struct stat planted {};
        ASSERT_EQ(::lstat(c.at.c_str(), &planted), 0);
        held.reset();
        Outcome run = mHost.Finish(pid);
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_EQ(run.out.rfind("100\tpassed\n", 0), 0u) << run.out;
        const auto [elsewhere, why] = SavedElsewhere(run.err);
        EXPECT_EQ(why.rfind("zarvik-host: run: the results were not saved in " + mOut + ": " + c.why, 0), 0u) << run.err;
        EXPECT_EQ(elsewhere.rfind(mHost.StateFolder() + "/zarvik/unsaved/results-", 0), 0u) << run.err;
        EXPECT_NE(ReadAll(elsewhere).find("TestID=\"100\""), npos) << run.err;
        EXPECT_NE(ReadAll(elsewhere + ".txt").find("\nEnergy measurement\nOutcome: passed\n"), npos) << run.err;
        struct stat after {};
        ASSERT_EQ(::lstat(c.at.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, planted.st_ino);
        EXPECT_EQ(after.st_mode, planted.st_mode);
        if (c.at != mOut) {
            EXPECT_EQ(ReadAll(mOut), "the previous results");
        }
    }
}

// A signal while the run waits for another run's save in the folder ends the wait at once, not
// after the wait's 30 s: the pair goes to the folder of unsaved runs, which the last line names
// with the reason, FILE stays as it was, and the status says the results are not where asked.
TEST_F(RunSave, ASignalWhileWaitingToSaveEndsTheWaitAtOnce)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        auto held = HoldTheSave();
        const pid_t pid = mHost.Start({"run", "--port", "1", "--device", "sim", "--out", mOut, "100"});
        ASSERT_TRUE(WaitsToSave(pid)) << mHost.ErrorText();
        const auto signalled = std::chrono::steady_clock::now();
        ::kill(pid, signal);
        Outcome run = mHost.Finish(pid, 20s);
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, 5s);
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_NE(run.err.find(std::string("zarvik-host: interrupted (") + ::strsignal(signal) +
                               ") while waiting to save; the wait ends\n"),
                  npos)
            << run.err;
        const auto [elsewhere, why] = SavedElsewhere(run.err);
        EXPECT_EQ(why, "zarvik-host: run: the results were not saved in " + mOut +
                           ": the wait for another run's save in the folder " + mHost.Folder() +
                           " was ended before that save was done; " + mOut + " and " + mOut + ".txt are as they were")
            << run.err;
        EXPECT_NE(ReadAll(elsewhere).find("TestID=\"100\""), npos) << run.err;
        EXPECT_NE(ReadAll(elsewhere + ".txt").find("Outcome: passed"), npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(mOut));
    }
}

// Only when the folder of unsaved runs cannot take the pair either (it is a link) are the results
// in the printed table alone, and the last line says so in words, with both reasons.
TEST_F(RunSave, ResultsOnlyInTheTableAreSaidToBeSo)
{
    std::filesystem::create_directories(mHost.File("elsewhere"));
    std::filesystem::create_directories(mHost.StateFolder());
    ASSERT_EQ(::symlink(mHost.File("elsewhere").c_str(), (mHost.StateFolder() + "/zarvik").c_str()), 0);
    auto held = HoldTheSave();
    const pid_t pid = mHost.Start({"run", "--port", "1", "--device", "sim", "--out", mOut, "100"});
    ASSERT_TRUE(WaitsToSave(pid)) << mHost.ErrorText();
    ::kill(pid, SIGINT);
    Outcome run = mHost.Finish(pid);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.out.rfind("100\tpassed\n", 0), 0u) << run.out;
    const auto lines = ztesting::SplitLines(run.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "zarvik-host: run: the results were not saved in " + mOut +
                                ": the wait for another run's save in the folder " + mHost.Folder() +
                                " was ended before that save was done; " + mOut + " and " + mOut +
                                ".txt are as they were; nor could they be saved in " + mHost.StateFolder() +
                                "/zarvik/unsaved: '" + mHost.StateFolder() +
                                "/zarvik' is no folder of the user's own that no one else may write (a link, another "
                                "user's folder, or one open to others); the results exist only in the printed table");
    EXPECT_TRUE(std::filesystem::is_empty(mHost.File("elsewhere")));
}

// A reader of the table that goes away (`| head`) costs the save nothing: the results are saved,
// and the lost table is told by status 4.
TEST_F(RunSave, AClosedOutputPipeCostsTheSaveNothing)
{
    ztesting::HostProgram piped{"zarvik-run-piped"};
    piped.SetLeadingArguments({"--registry", mHost.File("registry")});
    // The run's standard output is a pipe whose reader has gone by the time the table comes
    // (the run starts once the reader has had time to end).
    piped.SetLauncher({"bash", "-c", "set -o pipefail; { sleep 0.2; \"$@\"; } | true", "piped"});
    Outcome run = piped.Run({"run", "--port", "1", "--device", "sim", "--out", mOut, "100"});
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_NE(run.err.find("the standard output could not be written (Broken pipe)"), npos) << run.err;
    EXPECT_NE(ReadAll(mOut).find("TestID=\"100\""), npos);
    EXPECT_NE(ReadAll(mOut + ".txt").find("Outcome: passed"), npos);
}

} // namespace

// ---- Every test type in every outcome, on a virtual clock ----

namespace {

// What becomes of one test of a run, as the operator brings it about.
enum class Ending { Passed, Failed, NotRated, NotApplicable, Skipped, Aborted, NotRun };

struct EndingCase {
    Ending ending;
    const char* word; // the outcome every form reads
};
const EndingCase kEndings[] = {
    {Ending::Passed, "passed"},   {Ending::Failed, "failed"},         {Ending::NotRated, "not rated"},
    {Ending::Skipped, "skipped"}, {Ending::NotApplicable, "skipped"}, {Ending::Aborted, "aborted"},
    {Ending::NotRun, "not run"},
};

class RunForms : public ztesting::VirtualLoopTest {
protected:
    static constexpr const char* Device = "sim-run-forms";

    RunForms()
    {
        for (const char* name : {"telvoView", "telvoTGCL2", "telvoZarvikVti", "telvoZarvikTest", "telvoZarvik"})
            plat::RegisterServerLibrary(std::string(ZARVIK_LIBRARY_DIR) + "/lib" + name + ".so");
        zsim::SimDevice::Install(analyzer, Device);
        plat::PortMap::SetOverride(1, Device);
        host::HostMtiSettings::SetPortOverride("ZARVIK", 1);
        plugIn = plat::CreateObjectAs<host::IPlugIn>("TelvoZARVIK.CZARVIKPlugIn");
        plugIn->Initialize(std::make_shared<host::HostLoadLog>());
    }
    ~RunForms() override
    {
        plat::PortMap::ClearOverrides();
        host::HostMtiSettings::ClearPortOverrides();
        zsim::SimDevice::Uninstall(Device);
    }

    // Runs the test type once for each ending, in the order of kEndings, as one sequence: the
    // operator follows the type's recipe, and what makes each ending is added to it.
    std::shared_ptr<host::HostTestSequence> RunEveryEnding(int32_t testType)
    {
        auto sequence = std::make_shared<host::HostTestSequence>(plugIn);
        for (std::size_t i = 0; i < std::size(kEndings); ++i) sequence->AddTest(testType);
        zop::Operator op(std::make_shared<zop::GuideWindowScene>());
        op.SetPatience(std::chrono::minutes(15));
        Ending ending = Ending::Passed;
        int discharges = 0;
        int charges = 0;
        // Whether this test's run measured: the window's scene may still be the last test's for
        // a moment when the next one opens.
        bool measured = false;
        zsim::Pacemaker pacemaker;
        // A failed run measures one value beyond its limits: in a series, one in its middle.
        op.SetPhysical(zop::physical::Discharge, [&](double joules) {
            if (ending == Ending::NotRated) return;
            measured = true;
            ++discharges;
            const bool beyond = ending == Ending::Failed && (testType != 1000 || discharges == 7);
            analyzer->Discharge(zsim::Pulse::Into50Ohm(beyond ? 150.0 : joules));
        });
        op.SetPhysical(zop::physical::Charge, [&](double seconds) {
            if (ending == Ending::NotRated) return;
            measured = true;
            ++charges;
            const bool beyond = ending == Ending::Failed && (testType != 900 || charges == 2);
            analyzer->Charge(beyond ? 25.0 : seconds);
        });
        op.SetPhysical(zop::physical::SetPacemakerOutput, [&](double mA) {
            pacemaker.current = (ending == Ending::Failed ? 56.0 : mA) / 1000.0;
            pacemaker.pacedRefractory = ending == Ending::Failed ? 0.5 : 0.25;
        });
        op.SetPhysical(zop::physical::ConnectAdapter,
                       [&](double connected) { analyzer->Model().SetAdapterPresent(connected != 0); });
        op.SetPhysical(zop::physical::AttachPacemaker, [&](double rate) {
            if (ending == Ending::NotRated) return;
            measured = true;
            if (rate > 0) pacemaker.rate = rate;
            analyzer->AttachPacemaker(pacemaker);
        });
        auto press = [](int id) { return [id](zop::Operator& self, const zop::Scene&) { self.Press(id); }; };
        // The window shows this run's result, rated.
        auto rated = [&measured](const zop::Scene& scene) {
            const auto& rows = scene.resultRows;
            return measured && scene.Done() && std::any_of(rows.begin(), rows.end(), [](const auto& row) {
                       return row.status == "passed" || row.status == "failed";
                   });
        };
        std::size_t current = 0;
        sequence->SetBeforePerform([&](std::size_t index) {
            current = index;
            ending = kEndings[index].ending;
            discharges = charges = 0;
            measured = false;
            if (ending == Ending::NotRated) analyzer->DetachPacemaker();
            if (zop::IsJudgedByEye(testType)) {
                op.ClearRules();
                zop::RecipeBook::AddSharedHabits(op);
                if (ending != Ending::NotRated) zop::WaveRecipe(ending != Ending::Failed)(op);
                op.AddRule({"watch", zop::WaveOnMonitor, plat::Millis(0),
                            [&measured](zop::Operator&, const zop::Scene&) { measured = true; }, 1, ""});
            } else {
                zop::RecipeBook::Standard().Apply(testType, op);
            }
            switch (ending) {
            case Ending::NotRated:
                // Stopped in its measurement, which nothing physical answers.
                // Only in this test's run: a run that ended sooner (no pacemaker found) is not
                // followed by a Stop in a later one.
                op.AddRule({"stop", [](const zop::Scene& scene) { return scene.Running(); }, plat::Millis(1000),
                            [&current, index](zop::Operator& self, const zop::Scene&) {
                                if (current == index) self.Press(zop::button::Stop);
                            },
                            1, ""});
                break;
            case Ending::NotApplicable:
                // In place of Next: a press of Next still due would land in the next test's window.
                op.RemoveRule("next");
                op.AddRule({"n/a", rated, plat::Millis(0), press(zop::button::NotApplicable), 1, "start"});
                break;
            case Ending::Skipped:
                op.AddRule({"skip", [](const zop::Scene& scene) { return scene.Ready(); }, plat::Millis(0),
                            press(zop::button::Skip), 1, ""});
                op.RemoveRule("start"); // in place of Start
                break;
            case Ending::Aborted:
                op.AddBoxRule({"", "", plat::vbYes, -1});
                op.RemoveRule("next");
                op.AddRule({"abort", rated, plat::Millis(0), press(zop::button::Abort), 1, "start"});
                break;
            default: break;
            }
        });
        op.Start();
        sequence->Run();
        op.Stop();
        return sequence;
    }

    std::shared_ptr<zsim::Analyzer> analyzer = std::make_shared<zsim::Analyzer>();
    ztesting::TempRegistry registry;
    ztesting::TempFolder folder{"zarvik-run-forms"};
    std::shared_ptr<host::IPlugIn> plugIn;
};

} // namespace

// The rule: the printed table, the report (FILE.txt) and the report of the saved results loaded
// again read the same, and each reads only what the saved results keep. Every test type, in
// every outcome: passed, failed (a series with one measurement beyond its limits), not rated
// (stopped in its measurement), skipped after its measurement (N/A) and before its start, aborted
// after its measurement, and not run. Each measurement reads the same value and verdict in the
// table and in the report's result table; a value no limit rates reads no verdict in either.
TEST_F(RunForms, EveryTestTypeAndOutcomeReadsTheSameInTheTableTheReportAndTheReopenedResults)
{
    for (const int32_t testType : {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100}) {
        SCOPED_TRACE(testType);
        const auto sequence = RunEveryEnding(testType);
        std::ostringstream table;
        zhost::PrintResults(*sequence, table);
        auto report = std::make_shared<host::HostReport>();
        host::PrintRunReport(report, *sequence, host::RunReportHeading{});
        const std::string path = folder.File(std::to_string(testType) + ".xml");
        ztesting::WriteAll(path, sequence->SaveDocument()->SavedText(path));
        auto log = std::make_shared<host::HostLoadLog>();
        auto reopened = std::make_shared<host::HostTestSequence>(plugIn);
        reopened->Load(path, log);
        auto reopenedReport = std::make_shared<host::HostReport>();
        host::PrintRunReport(reopenedReport, *reopened, host::RunReportHeading{});

        std::vector<std::string> expected;
        for (const EndingCase& c : kEndings) expected.push_back(c.word);
        std::vector<std::string> outcomes;
        const auto tableValues = TableValues(table.str(), outcomes);
        EXPECT_EQ(outcomes, expected) << table.str();
        EXPECT_EQ(OutcomeWords(report->Text()), expected) << report->Text();
        EXPECT_EQ(AfterTheHeading(reopenedReport->Text()), AfterTheHeading(report->Text()));
        EXPECT_EQ(log->ToText().find("severity 2"), npos) << log->ToText();

        // The tests that list measurements, in order, against the report's result tables.
        ExpectTheSameValues(tableValues, ReportValues(*report));
        ExpectTheSameValues(tableValues, ReportListing(report->Text()));
    }
}
