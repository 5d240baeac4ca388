/*
 * Fills a four-column grid with a result's measurements and lets a left click on the passed or
 * fail column write that verdict into the measurement. ShowTestResult keeps the result and
 * rebuilds the rows, each keyed by its measurement's key. SetRowState derives both pictures and
 * the text colour from a measurement's value. OnCellClick keeps what it overwrote in mWritten only
 * while "ItemClicked" is raised, so that RefuseVerdict, called from a handler of that event, can
 * restore the value, status and row look.
 */
#include "testlib/guide/XTestResult.h"

#include "host/documents/HostTranslator.h"
#include "host/interfaces/IMeasurement.h"
#include "host/interfaces/IResultData.h"
#include "instrument/ZarvikModule.h"
#include "platform/base/ComError.h"
#include "platform/base/Conversions.h"
#include "platform/com/ServerEntryPoints.h"
#include "platform/ui/BitmapResources.h"
#include "testlib/core/CMeasurement.h"

#include <utility>

namespace ztest {

namespace {

constexpr const char* kModuleKey = zarvik::ModuleKey;
// Grid columns count from 1 and row 0 holds the headers; columns 2 and 3 carry the verdict
// pictures.
constexpr int kPassedColumn = 2;
constexpr int kFailColumn = 3;
constexpr int32_t kFailedColor = 255;

} // namespace

XTestResult::XTestResult() : plat::UserControl("XTestResult")
{
    // Both pictures are loaded once and shared by every row.
    mChecked = plat::LoadBitmapResource("CHK:CHECK");
    mUnchecked = plat::LoadBitmapResource("CHK:UNCHECK");
    mGrid = Add<plat::Grid>("tliResult");
    mGrid->SetCols(4);
    const struct {
        const char* header;
        float width;
        int alignment;
    } columns[] = {{"311::Description", 2295, 2}, {"2051::Test passed", 1000, 5}, {"2052::Test fail", 1000, 5}, {"", 6000, 0}};
    for (int col = 1; col <= 4; ++col) {
        const auto& column = columns[col - 1];
        mGrid->SetCellText(0, col, column.header);
        mGrid->SetColWidth(col, column.width);
        mGrid->SetColAlignment(col, column.alignment);
    }
    mConnections.emplace_back(mGrid->CellClick.Connect([this](int row, int col, int16_t button) { OnCellClick(row, col, button); }));
    mConnections.emplace_back(Resize.Connect([this] { Layout(); }));
    plat::IgnoreErrors([&] { host::HostTranslator::Process()->TranslateObject(kModuleKey, *this); });
    // Sizes the grid once before any Resize event arrives.
    Layout();
}

void XTestResult::SetLimits(const std::shared_ptr<host::ILimitData>& /*limits*/) {}

void XTestResult::Clear() { mGrid->ClearRows(); }

void XTestResult::SelectStandard(const std::string& /*sAName*/, const std::string& /*sCName*/, bool /*fCalc*/) {}

void XTestResult::ShowTestResult(const std::shared_ptr<host::IResultData>& irdResult)
{
    // Kept even when empty, so that a later click finds no result and writes nothing.
    mResult = irdResult;
    if (!mResult) return;
    mGrid->SetRedraw(false);
    mGrid->ClearRows();
    int32_t count = 0;
    // If the count cannot be read it stays 0 and no rows are added.
    plat::IgnoreErrors([&] { count = mResult->MeasurementCount(); });
    // Positions count from 1: a count of 3 asks for 1, 2 and 3.
    for (int32_t index = 1; index <= count; ++index) {
        plat::IgnoreErrors([&] {
            auto measurement = mResult->Measurement(plat::Variant(index));
            if (!measurement) return;
            const int row = mGrid->AddRow(measurement->Description());
            // The key lets clicks and refusals find the measurement again, whatever row it sits
            // in.
            mGrid->SetRowKey(row, measurement->Key());
            SetRowState(row, measurement->value());
        });
    }
    mGrid->SetRedraw(true);
}

// The check marks and text colour of a row from its measurement's verdict: none, passed (True)
// or failed (False).
void XTestResult::SetRowState(int row, const plat::Variant& value)
{
    bool passed = false;
    bool failed = false;
    // Empty or Null leaves both columns unchecked; True checks only "passed", False checks only
    // "fail" and colours the row; a value that cannot convert leaves both unchecked.
    if (!value.IsEmpty() && !value.IsNull()) {
        plat::IgnoreErrors([&] {
            const bool verdict = plat::CBool(value);
            passed = verdict;
            failed = !verdict;
        });
    }
    mGrid->SetCellPicture(row, kPassedColumn, passed ? mChecked : mUnchecked);
    mGrid->SetCellPicture(row, kFailColumn, failed ? mChecked : mUnchecked);
    mGrid->SetRowForeColor(row, failed ? kFailedColor : plat::color::WindowText);
}

void XTestResult::OnCellClick(int row, int col, int16_t button)
{
    // Clicks with any button other than 1 return before "ItemClicked" is raised.
    if (button != 1) return;
    std::optional<WrittenVerdict> written;
    // A header click, a click on column 1 or 4, or no result still raises the event, but with
    // nothing written, so RefuseVerdict does nothing.
    if (row > 0 && (col == kPassedColumn || col == kFailColumn) && mResult) {
        plat::IgnoreErrors([&] {
            auto measurement = std::dynamic_pointer_cast<CMeasurement>(mResult->Measurement(plat::Variant(mGrid->RowKey(row))));
            if (!measurement) return;
            // Captured before the write, so a refusal restores exactly this value and status.
            written = WrittenVerdict{measurement, measurement->value(), measurement->GetStatus()};
            const bool passed = col == kPassedColumn;
            measurement->SetValue(plat::Variant(passed));
            // The passed column stores status 1, the fail column status 2.
            measurement->SetStatus(passed ? 1 : 2);
            SetRowState(row, measurement->value());
        });
    }
    // A click inside a handler of another click's event keeps its own undo, then the outer one's.
    auto outer = std::exchange(mWritten, written);
    // On an exception the outer click's record is put back before rethrowing.
    try {
        RaiseEvent("ItemClicked");
    } catch (...) {
        mWritten = std::move(outer);
        throw;
    }
    mWritten = std::move(outer);
}

void XTestResult::RefuseVerdict(const std::string& why)
{
    if (!mWritten) return;
    // Clearing mWritten makes a second call during the same event do nothing.
    const WrittenVerdict written = *std::exchange(mWritten, std::nullopt);
    written.measurement->SetValue(written.value);
    written.measurement->SetStatus(written.status);
    // The view may show another record by now: only a row of the measurement changes its look.
    plat::IgnoreErrors([&] {
        if (!mResult) return;
        // Starts after the header row.
        for (int row = 1; row < mGrid->Rows(); ++row) {
            if (mGrid->RowKey(row) != written.measurement->GetKey()) continue;
            const auto shown = std::dynamic_pointer_cast<CMeasurement>(mResult->Measurement(plat::Variant(mGrid->RowKey(row))));
            if (shown == written.measurement) SetRowState(row, written.value);
        }
    });
    // With an empty reason the restore happens silently.
    if (!why.empty()) RaiseEvent("VerdictRefused", {plat::Variant(why)});
}

void XTestResult::Layout()
{
    // The grid fills the control's whole scaled area.
    plat::IgnoreErrors([&] { mGrid->Move(0, 0, ScaleWidth(), ScaleHeight()); });
}

} // namespace ztest

// Registers the control under its ProgId and ClassId.
ZARVIK_REGISTER_CLASS(ztest::XTestResult, ztest::XTestResult::ProgId, ztest::XTestResult::ClassId)
