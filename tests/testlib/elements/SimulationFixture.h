#pragma once

// The bench of the wave and pacemaker tests: the test run fixture with the pacemaker at hand
// (the operator sets its rate and output, connects the adapter and attaches it) and a run of an
// element with the operator's recipe for its type, or the one a test gives.
#include "operator/recipes/SimulationRecipes.h"
#include "simulator/Fault.h"
#include "tests/testlib/elements/TestRunFixture.h"

namespace ztesting {

// Puts a pacemaker at the operator's hands: it sets its rate and output, connects the adapter
// and attaches the pacemaker to the analyzer.
inline void PlacePacemaker(zop::Operator& op, const std::shared_ptr<zsim::Analyzer>& analyzer)
{
    auto pacemaker = std::make_shared<zsim::Pacemaker>();
    op.SetPhysical(zop::physical::SetPacemakerOutput, [pacemaker](double mA) { pacemaker->current = mA / 1000.0; });
    op.SetPhysical(zop::physical::ConnectAdapter,
                   [analyzer](double connected) { analyzer->Model().SetAdapterPresent(connected != 0); });
    op.SetPhysical(zop::physical::AttachPacemaker, [analyzer, pacemaker](double rate) {
        if (rate > 0) pacemaker->rate = rate;
        analyzer->AttachPacemaker(*pacemaker);
    });
}

class SimulationFixture : public TestRunFixture {
protected:
    SimulationFixture() { PlacePacemaker(*op, analyzer); }

    // Runs the element once with a fresh run context, the operator following the standard
    // recipe of its type or the given one; the context it reported to.
    std::shared_ptr<host::HostTestContext> Perform(const std::shared_ptr<host::ITestElement>& element,
                                                   const zop::RecipeBook::Recipe& recipe = {})
    {
        if (recipe) {
            op->ClearRules();
            zop::RecipeBook::AddSharedHabits(*op);
            recipe(*op);
        } else {
            zop::RecipeBook::Standard().Apply(element->TestID(), *op);
        }
        context = std::make_shared<host::HostTestContext>();
        element->Perform(context);
        return context;
    }

    // The commands the analyzer heard, without the release ("LOC") at every close.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> commands;
        for (const auto& command : analyzer->Commands()) {
            if (command != "LOC") commands.push_back(command);
        }
        return commands;
    }

    // Presses a toolbar button of the window at the given virtual time from now.
    void PressAt(int buttonId, plat::Millis at)
    {
        timers.push_back(TestLoop().StartOneShot(at, [this, buttonId] { op->Press(buttonId); }));
    }

    // Unplugs the analyzer 0.5 s after it first hears a command that begins with `wave` (the
    // wave of a run on the monitor), and calls `then`, when given, at `thenAt` after that
    // command. The watch returned runs until StopTimers.
    plat::Timer UnplugInTheHold(const std::string& wave, plat::Millis thenAt = {}, std::function<void()> then = {})
    {
        return TestLoop().StartPeriodic(std::chrono::milliseconds(1), [this, wave, thenAt, then, done = false]() mutable {
            if (done) return;
            for (const auto& heard : analyzer->HeardLog()) {
                if (heard.command.rfind(wave, 0) != 0) continue;
                done = true;
                timers.push_back(TestLoop().StartOneShot(std::chrono::milliseconds(500), [this] {
                    analyzer->Faults().Add(zsim::Fault::Silence().Always());
                }));
                if (then) timers.push_back(TestLoop().StartOneShot(thenAt, then));
                return;
            }
        });
    }
    // Stops the watch and every timer set by the test.
    void StopTimers(plat::Timer& watch)
    {
        watch.Stop();
        for (auto& timer : timers) timer.Stop();
        timers.clear();
    }

    std::vector<plat::Timer> timers;
};

} // namespace ztesting
