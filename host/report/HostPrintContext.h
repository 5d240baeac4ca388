#pragma once

#include "host/interfaces/HostForward.h"
#include "platform/base/Unknown.h"

#include <memory>
#include <string>

namespace host {

class HostStandards;

// What the host knows while it prints one report, handed to every limits printout. The host
// selects the standards that the report is about (a sequence is usually judged by one of
// them); the object it gives a printout is that selection, which the standards printout takes
// to print only the selected standards.
class HostPrintContext : public plat::IUnknown {
public:
    // What the standards printout is given: the selection, and whether the values printed
    // beside the limits were rated.
    struct Subject : plat::IUnknown {
        std::shared_ptr<HostStandards> selection;
        bool valuesRated = true;
    };

    // The context in which one test's limits and result print: its values count as rated when
    // the result was rated passed or failed, and its verdicts come from the limits' standards.
    static std::shared_ptr<HostPrintContext> ForRecords(const std::shared_ptr<ILimitData>& limits,
                                                        const std::shared_ptr<IResultData>& result);

    // The standards the report covers, matched by their two names; none means all.
    void SelectStandards(std::shared_ptr<HostStandards> selection) { mSelection = std::move(selection); }
    const std::shared_ptr<HostStandards>& SelectedStandards() const { return mSelection; }

    // Whether the record whose values are printed was rated passed or failed; True unless the
    // host says otherwise. Only such a record keeps its measurements in the saved results: one
    // left not applicable, or never rated, may still hold values in memory, which no limit
    // judged and no saved file keeps, and the printouts show none of them.
    void SetValuesRated(bool rated) { mValuesRated = rated; }
    bool ValuesRated() const { return mValuesRated; }

    // The standards of the test whose record is printed; none for a test that has no limits,
    // whose values carry the verdict the operator gave them.
    void SetStandards(std::shared_ptr<HostStandards> standards) { mStandards = std::move(standards); }

    // The verdict of one measurement as every printout of it reads it ("Passed", "Failed",
    // either marked "(stored)", or "" for none): against limits, what HostStandards::Verdict
    // gives, so that a value no limit rates reads no verdict whatever status it keeps; without
    // limits, the status the record keeps. Values of a record that was not rated have none.
    std::string MeasurementVerdict(const std::shared_ptr<IMeasurement>& measurement) const;

    // The heading of the column in which a result table marks each measurement with its verdict.
    static constexpr const char* VerdictHeading = "Verdict";

    // The object a record hands on to the standards printout of this report: a Subject with
    // the selection (none when every standard is printed) and the rated flag.
    plat::ObjectPtr ReportObject(const std::shared_ptr<HostReport>& report) const;

private:
    std::shared_ptr<HostStandards> mSelection;
    std::shared_ptr<HostStandards> mStandards;
    bool mValuesRated = true;
};

} // namespace host
