/*
 * Wraps a plug-in's test in host bookkeeping and three optional records (configuration, limits,
 * result), which it copies, saves, loads and prints. Info and filter exist from construction on,
 * so the methods use them without checks, while each record slot may be empty and is checked
 * before every use. Save and Load use the same three child names, and PrintReport builds one print
 * context that the limits and the result share.
 */
#include "host/elements/HostTestElement.h"

#include "host/elements/HostTestFilter.h"
#include "host/elements/HostTestInfo.h"
#include "host/interfaces/IConfigData.h"
#include "host/interfaces/ILimitData.h"
#include "host/interfaces/IResultData.h"
#include "host/documents/HostXmlDocument.h"
#include "host/documents/HostXmlElement.h"
#include "host/report/HostPrintContext.h"
#include "host/report/HostReport.h"
#include "platform/base/Conversions.h"

namespace host {

// Both are made here, and no member resets or replaces them, so Clone, Save and PrintReport
// dereference them without a null check.
HostTestElement::HostTestElement()
    : mInfo(std::make_shared<HostTestInfo>()), mFilter(std::make_shared<HostTestFilter>())
{
}

void HostTestElement::Initialize(const std::string& plugInId, int32_t testId, int32_t id)
{
    mPlugInId = plugInId;
    mTestId = testId;
    mId = id;
}

std::shared_ptr<HostTestElement> HostTestElement::Clone() const
{
    auto copy = std::make_shared<HostTestElement>();
    copy->Initialize(mPlugInId, mTestId, mId);
    copy->mInfo = mInfo->Clone();
    copy->mFilter = mFilter->Clone();
    // An empty slot stays empty in the copy instead of being cloned.
    if (mConfiguration) copy->mConfiguration = mConfiguration->Clone();
    if (mLimits) copy->mLimits = mLimits->Clone();
    return copy;
}

// Info, filter, IDs and parent stay, so the element can still be saved or printed, only without
// records.
void HostTestElement::Terminate()
{
    mConfiguration.reset();
    mLimits.reset();
    mResult.reset();
}

std::shared_ptr<HostXmlElement> HostTestElement::Save(const std::shared_ptr<HostXmlDocument>& document) const
{
    auto element = document->CreateElement(ElementName);
    element->SetAttribute("PlugInID", mPlugInId);
    element->SetAttribute("TestID", std::to_string(mTestId));
    element->SetAttribute("ID", std::to_string(mId));
    if (!mInfo->ClassName().empty()) element->SetAttribute("ClassName", mInfo->ClassName());
    if (!mInfo->Name().empty()) element->SetAttribute("Name", mInfo->Name());
    // A record whose Save returns nothing adds no child.
    auto append = [&](const std::shared_ptr<HostXmlElement>& child) {
        if (child) element->AppendChild(child);
    };
    if (mConfiguration) append(mConfiguration->Save(document));
    if (mLimits) append(mLimits->Save(document));
    if (mResult) append(mResult->Save(document));
    return element;
}

void HostTestElement::Load(const std::shared_ptr<HostXmlElement>& child, const std::shared_ptr<HostLoadLog>& log)
{
    // Load never creates a record; the slot for the child's name must already hold one.
    if (!child) return;
    const std::string name = child->Name();
    if (name == "PlugInData") {
        if (mConfiguration) mConfiguration->Load(child, log);
    } else if (name == "ExpectedResult") {
        if (mLimits) mLimits->Load(child, log);
    } else if (name == "ResultItem") {
        if (mResult) mResult->Load(child, log);
    }
}

const char* HostTestElement::StatusWord(int32_t status)
{
    switch (status) {
    case 1: return "passed";
    case 2: return "failed";
    case 3: return "skipped";
    default: return "not rated";
    }
}

void HostTestElement::PrintReport(const std::shared_ptr<HostReport>& report, const plat::Variant& argument) const
{
    if (!report) return;
    // Without a name, the heading falls back to plug-in ID and test ID, so ID "P" with test 12
    // gives "P 12".
    const std::string name = mInfo->Name().empty() ? mPlugInId + " " + std::to_string(mTestId) : mInfo->Name();
    report->WriteLine(name);
    const auto subject = argument.Query<PrintSubject>();
    // A PrintSubject wins over a text argument, and an empty outcome from either falls through to
    // the result, so status 3 prints "Outcome: skipped" and no result prints "Outcome: not run".
    std::string outcome = subject ? subject->outcome : argument.IsString() ? argument.AsString() : std::string();
    if (outcome.empty()) outcome = mResult ? StatusWord(mResult->Status()) : "not run";
    report->WriteLine("Outcome: " + outcome);
    if (subject && !subject->measuredWith.empty()) report->WriteLine(subject->measuredWith);
    if (mConfiguration) mConfiguration->PrintReport(report);
    // One context for both printouts, so the limits and the result agree on whether values were
    // rated and which standards judge them.
    const auto printContext = PrintContext();
    if (mLimits) mLimits->PrintReport(report, printContext);
    // The result lists each measurement with its own verdict; one that keeps no measurements
    // in the saved results (left not applicable, or never rated) lists them without the values
    // it may still hold.
    if (mResult) mResult->PrintReport(report, printContext);
}

std::shared_ptr<HostPrintContext> HostTestElement::PrintContext() const
{
    return HostPrintContext::ForRecords(mLimits, mResult);
}

} // namespace host
