#include "apps/host/ResultTable.h"

#include "host/elements/HostTestSequence.h"
#include "host/interfaces/ILimitData.h"
#include "host/interfaces/IMeasurement.h"
#include "host/interfaces/IResultData.h"
#include "host/interfaces/ITestElement.h"
#include "host/report/HostPrintContext.h"
#include "platform/base/Conversions.h"

#include <cctype>

namespace zhost {

namespace {

std::string Trimmed(const std::string& text)
{
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

} // namespace

std::string MeasurementValueText(const plat::Variant& value)
{
    if (value.IsEmpty() || value.IsNull()) return {};
    // A verdict the operator gave: the checklist view checks its "passed" or its "fail" column.
    if (value.Type() == plat::VarType::Boolean) return value.AsBool() ? "passed" : "failed";
    if (value.IsString() && !plat::IsNumericText(value.AsString())) return value.AsString();
    try {
        return plat::CStr(plat::CSng(value));
    } catch (const std::exception&) {
        return plat::CStr(value);
    }
}

bool PrintResults(const host::HostTestSequence& sequence, std::ostream& out)
{
    bool allPassed = sequence.Count() > 0;
    for (const auto& entry : sequence.Entries()) {
        const auto& element = entry.element;
        auto result = element->Result();
        const std::string status = host::HostTestSequence::Outcome(entry);
        if (status != "passed") allPassed = false;
        out << element->TestID() << '\t' << status << '\n';
        if (!result || !entry.performed) continue;
        // The table reads what the saved results keep and the report prints: values only of a
        // result rated passed or failed (one not rated, or left not applicable, keeps none),
        // each with the verdict the report gives it (none for a value that no limit rates).
        const auto printContext = host::HostPrintContext::ForRecords(element->Limits(), result);
        for (int32_t i = 1; i <= result->MeasurementCount(); ++i) {
            auto measurement = result->Measurement(plat::Variant(i));
            if (!measurement) continue;
            std::string verdict = printContext->MeasurementVerdict(measurement);
            if (!verdict.empty()) verdict[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(verdict[0])));
            out << '\t' << measurement->Key() << '\t'
                << (printContext->ValuesRated() ? MeasurementValueText(measurement->value()) : std::string()) << '\t'
                << Trimmed(measurement->Unit()) << '\t' << verdict << '\n';
        }
    }
    return allPassed;
}

} // namespace zhost
