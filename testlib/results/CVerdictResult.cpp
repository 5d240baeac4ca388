/*
 * Rates a record from an operator's verdict, held as a single Boolean measurement. Initialize
 * replaces the measurements with that one, captioned by the subclass's CaptionOf. UpdateStatus
 * sets the record's status from the measurement statuses and then builds the service record.
 * CheckStoredRatings reports stored values that contradict their stored status, without changing
 * anything.
 */
#include "testlib/results/CVerdictResult.h"

#include "host/interfaces/ITestElement.h"
#include "platform/base/Conversions.h"
#include "platform/base/Variant.h"
#include "testlib/core/CMeasurement.h"

#include <exception>
#include <optional>
#include <utility>

namespace ztest {

CVerdictResult::CVerdictResult(std::string errorSource, std::string loadText, const char* key)
    : CResultRecord(std::move(errorSource), std::move(loadText)), mKey(key)
{
}

// Linear scan in table order: with duplicate IDs the first entry wins.
std::string CVerdictResult::CaptionOfWave(std::span<const WaveCaption> table, int32_t waveId)
{
    for (const WaveCaption& wave : table) {
        if (wave.id == waveId) return wave.caption;
    }
    return {};
}

void CVerdictResult::Initialize(const std::shared_ptr<host::IConfigData>& configuration)
{
    // Clearing first keeps a repeated Initialize from piling up measurements.
    ClearMeasurements();
    std::string caption;
    try {
        caption = CaptionOf(configuration);
    } catch (const std::exception&) {
        // A configuration that cannot be read gives the empty caption.
    }
    auto measurement = std::make_shared<CMeasurement>();
    measurement->Initialize(mKey, caption, "", CMeasurement::ValueTypeBoolean);
    AddMeasurement(std::move(measurement));
}

void CVerdictResult::CheckStoredRatings(const host::HostXmlElement& /*element*/, const std::string& testName,
                                        const std::shared_ptr<host::HostLoadLog>& log) const
{
    for (const auto& measurement : Measurements()) {
        const int32_t stored = measurement->GetStatus();
        // Unrated measurements carry no verdict to compare, so only passed or failed ones are
        // checked.
        if (stored != CMeasurement::StatusPassed && stored != CMeasurement::StatusFailed) continue;
        // The value is read as the checklist view reads it.
        const plat::Variant& value = measurement->GetValue();
        std::optional<bool> passed;
        if (!value.IsEmpty() && !value.IsNull()) {
            try {
                passed = plat::CBool(value);
            } catch (const std::exception&) {
                // A value that reads as no Boolean gives no verdict.
            }
        }
        // Stored passed with value True agrees and is skipped. Stored failed with value True, or
        // an unreadable value, is logged instead.
        if (passed && *passed == (stored == CMeasurement::StatusPassed)) continue;
        const std::string gives =
            !passed ? "gives no verdict" : *passed ? "is True, the verdict passed" : "is False, the verdict failed";
        LogContradiction(log,
                         std::string("The measurement '%%2' of the test '%%1' is stored as ") +
                             (stored == CMeasurement::StatusPassed ? "passed" : "failed") + ", but its value " + gives +
                             "; the stored verdict is kept",
                         {testName, measurement->GetKey()});
    }
}

void CVerdictResult::UpdateStatus(const std::shared_ptr<host::ITestElement>& element, bool skipped)
{
    if (skipped) {
        SetResultStatus(StatusSkipped);
        for (const auto& measurement : Measurements()) {
            measurement->SetStatus(CMeasurement::StatusNotRated);
            measurement->SetValue(plat::Variant());
        }
    } else {
        SetResultStatus(StatusNotRated);
        for (const auto& measurement : Measurements()) {
            // Any failed measurement wins: the loop stops there. Otherwise one passed gives
            // passed, and none leaves not rated.
            const int32_t status = measurement->GetStatus();
            if (status == CMeasurement::StatusPassed) SetResultStatus(StatusPassed);
            if (status == CMeasurement::StatusFailed) {
                SetResultStatus(StatusFailed);
                break;
            }
        }
    }

    // Runs in both branches, so a skipped record gets a service record too.
    CreateServiceRecord(FilterOf(element));
}

} // namespace ztest
