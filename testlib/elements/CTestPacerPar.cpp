/*
 * Runs the pacer parameter test. RunMeasurement sends the load, switches the analyzer into pacer
 * mode with SetPacerMode, checks the load reply, and then PollForData polls until "PACEPDATA"
 * brings a data reply, which is stored and rated. Each step checks Usable or the link timeout. A
 * stop, a lost link or a refused reply sets mfStopped and ends the run with nothing stored.
 */
#include "testlib/elements/CTestPacerPar.h"

#include "instrument/IZarvikVTi.h"
#include "platform/base/Conversions.h"
#include "testlib/elements/AnalyzerReply.h"
#include "testlib/elements/GuideSteps.h"
#include "testlib/elements/PacerReply.h"

#include <array>

namespace ztest {

namespace {

// Each measurement code is paired with the text key of its label.
constexpr std::array<MeasurementListRow, 3> kMeasurements{{
    {"PACR", "20126::Pacer Rate"},
    {"PACC", "20127::Pacer Current"},
    {"PACW", "20128::Pacer Width"},
}};

} // namespace

std::span<const MeasurementListRow> CTestPacerPar::MeasurementList() const
{
    return kMeasurements;
}

plat::Variant CTestPacerPar::BuildInstructions()
{
    std::vector<std::string> lines(4);
    // If an error is raised partway through, the lines not yet filled stay empty, and the array is
    // still returned.
    plat::IgnoreErrors([&] {
        auto settings = Settings();
        lines[0] = Translate("20370::1. Set pacemaker rate to %%1 PPM", plat::Variant(NumberText(settings->GetRate())));
        lines[1] =
            Translate("20371::2. Set pacemaker output to %%1mA", plat::Variant(NumberText(settings->GetAmplitude())));
        lines[2] = Translate("20372::3. Click Start to begin test, stop to end test");
    });
    return StepLines(lines);
}

void CTestPacerPar::RunMeasurement()
{
    if (mfStopped) return;
    bool adapterLoad = false;
    const std::optional<std::string> loadReply = SendLoad(adapterLoad);
    if (!loadReply) return;

    // Usable turns false after a timeout or a stop, so each later step is skipped once one fails.
    if (Usable()) Wait(25);
    if (Usable()) SetPacerMode();
    if (!Usable()) {
        mfStopped = true;
        return;
    }
    // The load reply is judged only after the mode has been set.
    if (!AcceptLoadReply(*loadReply)) return;

    const std::optional<std::string> data = PollForData();
    if (TimedOut()) mfStopped = true;
    if (mfStopped || !data) return;
    auto result = Record();
    if (!result) return;
    result->StoreResult(*data);
    RateResult(false);
}

std::optional<std::string> CTestPacerPar::PollForData()
{
    // Each round first waits PollInterval (2000 ms), so six polls without data give up after about
    // 12 s.
    int polls = 0;
    while (true) {
        Wait(PollInterval);
        if (!Usable()) return std::nullopt;
        const std::string reply = Send("QDATA");
        if (TimedOut()) mfStopped = true;
        if (mfStopped) return std::nullopt;
        ++polls;
        if (AnalyzerReply::Begins(reply, "OLDDATA") || AnalyzerReply::Begins(reply, "NEWDATA")) {
            Wait(15);
            if (!Usable()) return std::nullopt;
            const std::string data = Send("PACEPDATA");
            if (TimedOut()) mfStopped = true;
            if (mfStopped) return std::nullopt;
            // An Empty reply means the data is not ready yet: polling goes on and the poll still
            // counts toward PollLimit. Any other kind of reply is refused.
            switch (PacerReply::Classify(data)) {
            case PacerReplyKind::Data: return data;
            case PacerReplyKind::Empty: break;
            default: RefuseReply(data); return std::nullopt;
            }
        }
        // The poll that brings data stores it, the sixth included; only six polls without data
        // give up. The internal load gives up as an adapter does: its count never reached the
        // limit, and a run without a pacemaker waited for ever without a word.
        if (polls >= PollLimit) {
            plat::IgnoreErrors([] { ShowAnalyzerBox(NoDataText); });
            mfStopped = true;
            return std::nullopt;
        }
    }
}

void CTestPacerPar::SetPacerMode()
{
    std::string reply;
    try {
        // PumpOnce keeps window events flowing between tries. "PACEPMODE" is resent until "OK",
        // and an "ERR" reply leaves the loop for the boxes below.
        do {
            PumpOnce();
            reply = Send("PACEPMODE");
            if (AnalyzerReply::Begins(reply, "ERR")) break;
            if (TimedOut()) mfStopped = true;
        } while (!AnalyzerReply::Begins(reply, "OK") && !mfStopped);
        if (!AnalyzerReply::Begins(reply, "ERR")) return;
    } catch (const plat::ComError& error) {
        // The link has shown its own message for its error: no second box.
        if (error.Number() == vti::eeVTI_Error) {
            mfStopped = true;
            return;
        }
    } catch (...) {
    }
    // Error code 20 gets the overload box. Any other error reply, and any exception other than the
    // link's own error, gets the generic analyzer box.
    if (PacerReply::ModeErrorCode(reply) == 20) {
        plat::IgnoreErrors([] { ShowOverloadBox(); });
    } else {
        plat::IgnoreErrors([] { ShowAnalyzerErrorBox(); });
    }
    mfStopped = true;
}

} // namespace ztest

ZARVIK_REGISTER_TEST(ztest::CTestPacerPar, ztest::CTestPacerPar::ClassId)
