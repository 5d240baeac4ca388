/*
 * Builds the context that one test's printouts share and gives each measurement its verdict.
 * ForRecords sets the rated flag from the result's status and takes the limits' standards, and
 * MeasurementVerdict reads those two.
 */
#include "host/report/HostPrintContext.h"

#include "host/interfaces/ILimitData.h"
#include "host/interfaces/IMeasurement.h"
#include "host/interfaces/IResultData.h"
#include "host/standards/HostStandards.h"

namespace host {

// Each call makes a new Subject, whatever report it is given.
plat::ObjectPtr HostPrintContext::ReportObject(const std::shared_ptr<HostReport>& /*report*/) const
{
    // Every report of one print run covers the same standards.
    auto subject = std::make_shared<Subject>();
    subject->selection = mSelection;
    subject->valuesRated = mValuesRated;
    return subject;
}

std::shared_ptr<HostPrintContext> HostPrintContext::ForRecords(const std::shared_ptr<ILimitData>& limits,
                                                               const std::shared_ptr<IResultData>& result)
{
    auto printContext = std::make_shared<HostPrintContext>();
    // No result counts as status 0, so a test without a result never has rated values.
    const int32_t status = result ? result->Status() : 0;
    printContext->SetValuesRated(status == 1 || status == 2);
    if (limits) printContext->SetStandards(limits->Standards());
    return printContext;
}

std::string HostPrintContext::MeasurementVerdict(const std::shared_ptr<IMeasurement>& measurement) const
{
    if (!mValuesRated || !measurement) return {};
    // Limits with at least one standard decide alone; with none, measurement status 1 or 2 reads
    // "Passed" or "Failed", and any other status reads nothing.
    if (mStandards && mStandards->Count() > 0) return mStandards->Verdict(measurement, true);
    switch (measurement->Status()) {
    case 1: return "Passed";
    case 2: return "Failed";
    default: return {};
    }
}

} // namespace host
