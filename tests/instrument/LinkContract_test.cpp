// The contract of the link, searched at random in virtual time across the whole analyzer model
// the ledger states: an analyzer that answers every write in order with one line, beginning
// anywhere from at once to the reply time after the later of the write and the end of its answer
// before (a measurement within its own bound, a refractory ask heard while its measurement runs
// left unanswered); each line whole, in pieces less than the piece gap apart split at any byte,
// cut for good, or never sent; control bytes at any moment; printable banners while nothing is
// owed. The engine runs commands with Stops at random moments (timers, in the pump before a
// write, in the resend pause, during an opening and a release), channels closed with and
// without the release and opened again while the analyzer still answers, and the analyzer
// replaced now and then. Every reply is checked:
//   1. it is one whole line this analyzer sent to a write of its exchange (a refractory ask's
//      may be the answer of an ask before it with no other command between);
//   2. no line is the reply of two exchanges;
//   3. no reply comes with the time-out flag set;
//   4. nothing is written for an exchange after its Stop;
//   5. the link is declared lost only when no write of the exchange was answered whole within
//      the reply time (an answer that followed a cut one of the same exchange excepted: it is
//      dropped as the rest of the cut reply).
#include "LinkFixture.h"

#include "instrument/LineLedger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

namespace {

using namespace linktest;
using vti::LineLedger;

constexpr Millis ReplyTime{3000};
constexpr Millis PieceGap = LineLedger::PieceGap;
constexpr Millis MeasurementTime = LineLedger::MeasurementTime;

class Rng {
public:
    explicit Rng(uint32_t seed) : mEngine(seed) {}
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mEngine); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(mEngine); }
    // 0 to `top` ms, with a fifth of the draws at each edge.
    Millis Latency(Millis top)
    {
        const int edge = Between(0, 9);
        const int high = static_cast<int>(top.count());
        if (edge < 2) return Millis(Between(0, 20));
        if (edge < 4) return Millis(Between(high - 20, high));
        return Millis(Between(0, high));
    }

private:
    std::mt19937 mEngine;
};

// One write the analyzer heard, and what became of its answer.
struct Heard {
    int exchange;
    std::string command;
    plat::TimePoint at;
    bool answeredInTime = false; // whole, its line end within the reply time after the write
    bool afterCut = false;       // its answer came right after a cut one of the same exchange
};

struct Line {
    size_t write;
};

class ModelAnalyzer : public plat::LinePeer {
public:
    ModelAnalyzer(Rng& rng, const int& exchange) : mRng(rng), mExchange(exchange) {}

    std::vector<Heard> heard;
    // Whole lines sent, as the engine sees them (up to their LF, without the control bytes
    // inside them), with their write.
    std::map<std::string, Line> lines;
    int writesAfterStop = 0;
    bool stopMarked = false;

    // Nothing is owed or on its way: a banner now is no answer to anything.
    bool Idle() const { return plat::Loop().Now() > mBusyUntil && plat::Loop().Now() > mMeasuringUntil; }
    void SendNow(std::string_view bytes) { SendToPort(bytes); }

protected:
    void OnReceived(std::string_view bytes, const plat::LineSettings&) override
    {
        if (stopMarked) ++writesAfterStop;
        if (std::getenv("ZARVIK_CONTRACT_TRACE")) std::cout << "heard " << ::testing::PrintToString(std::string(bytes)) << " at " << plat::Loop().Now().time_since_epoch().count() / 1000000 << "\n";
        mPending.append(bytes);
        size_t end;
        while ((end = mPending.find('\r')) != std::string::npos) {
            std::string command = mPending.substr(0, end);
            mPending.erase(0, end + 1);
            std::erase(command, '\n');
            Answer(command);
        }
    }

private:
    void At(plat::TimePoint when, std::string bytes)
    {
        const auto delay = std::chrono::ceil<Millis>(when - plat::Loop().Now());
        mTimers.push_back(plat::Loop().StartOneShot(std::max(delay, Millis(0)), [this, bytes] {
            if (std::getenv("ZARVIK_CONTRACT_TRACE")) std::cout << "  sent " << ::testing::PrintToString(bytes) << " at " << plat::Loop().Now().time_since_epoch().count() / 1000000 << "\n";
            SendToPort(bytes);
        }));
    }

    void Answer(const std::string& command)
    {
        const plat::TimePoint now = plat::Loop().Now();
        const bool refractory = command == "PACEREFRACT";
        if (refractory && now < mMeasuringUntil) return;
        const size_t index = heard.size();
        heard.push_back({mExchange, command, now});
        const bool check = command == "LOC";
        plat::TimePoint from = std::max(now, mBusyUntil);
        if (check && mRng.Chance(0.05)) {
            // A banner before the link command's answer.
            At(from + 2ms, "HELLO\r\n");
            from += 10ms;
        }

        const int mode = mRng.Between(0, 99);
        const bool sameExchange = mLastExchange == mExchange;
        mLastExchange = mExchange;
        if (mode < 6) return; // never
        const plat::TimePoint start = from + (refractory ? mRng.Latency(MeasurementTime) : mRng.Latency(ReplyTime));
        const std::string body = check ? "OK" : command + "#" + std::to_string(index);
        const int ends = mRng.Between(0, 9);
        const std::string end = check || ends < 7 ? "\r\n" : (ends < 9 ? "\n" : "\n\r");
        std::string line = body + end;
        const bool cut = mode < 14;
        if (cut) line = line.substr(0, static_cast<size_t>(mRng.Between(1, static_cast<int>(body.size()))));
        // In pieces split at any byte, less than the piece gap apart.
        std::vector<std::string> pieces{line};
        if (mode >= 14 && mode < 40 && line.size() > 1) {
            pieces.clear();
            size_t from = 0;
            while (from < line.size()) {
                size_t take = static_cast<size_t>(mRng.Between(1, static_cast<int>(line.size() - from)));
                // The CR of an LF CR line end comes with its LF.
                if (line[from + take - 1] == '\n' && from + take < line.size()) ++take;
                pieces.push_back(line.substr(from, take));
                from += take;
            }
        }
        static const std::string controls[] = {std::string(1, '\0'), "\x11", "\x13", "\x7f"};
        plat::TimePoint at = start;
        plat::TimePoint lineEndAt = start; // the piece with the LF
        for (size_t p = 0; p < pieces.size(); ++p) {
            // Less than the piece gap apart, the whole line within the reply time.
            if (p > 0) {
                const Millis left = ReplyTime - std::chrono::duration_cast<Millis>(at - start);
                const Millis gap = mRng.Chance(0.2) ? PieceGap - 1ms : Millis(mRng.Between(1, static_cast<int>(PieceGap.count()) - 1));
                at += std::max(Millis(0), std::min(gap, left / 4));
            }
            std::string piece = pieces[p];
            // A control byte now and then, also inside the line.
            if (mRng.Chance(0.05)) piece.insert(static_cast<size_t>(mRng.Between(0, static_cast<int>(piece.size()))), controls[mRng.Between(0, 3)]);
            At(at, piece);
            if (pieces[p].find('\n') != std::string::npos) lineEndAt = at;
        }
        if (!cut) {
            lines[line.substr(0, line.find('\n') + 1)] = {index};
            if (!refractory) {
                heard[index].answeredInTime = lineEndAt - now <= ReplyTime;
                heard[index].afterCut = mLastCut && sameExchange;
            }
        }
        // A cut line ends a piece gap after its last piece.
        mBusyUntil = cut ? at + PieceGap : lineEndAt;
        mLastCut = cut;
        if (!cut && mRng.Chance(0.1)) At(mBusyUntil, mRng.Chance(0.5) ? "\r" : controls[mRng.Between(0, 3)]);
        if (refractory) mMeasuringUntil = mBusyUntil;
    }

    Rng& mRng;
    const int& mExchange;
    std::string mPending;
    plat::TimePoint mBusyUntil{};
    plat::TimePoint mMeasuringUntil{};
    int mLastExchange = -1;
    bool mLastCut = false;
    std::list<plat::Timer> mTimers;
};

class LinkContract : public LinkTest {
protected:
    int64_t mExchanges = 0;
    int64_t mReplies = 0;
    int64_t mLost = 0;
    static constexpr const char* ModelName = "contract-model";

    // Runs one seeded case; returns the first breach of the contract, or "".
    std::string RunCase(uint32_t seed)
    {
        Rng rng(seed);
        int exchange = 0;
        auto model = std::make_shared<ModelAnalyzer>(rng, exchange);
        plat::InProcessDevices::Register(ModelName, [&model] { return model; });
        plat::PortMap::SetOverride(1, ModelName);
        std::string breach;
        auto fail = [&](const std::string& what) {
            if (breach.empty()) breach = "seed " + std::to_string(seed) + ", exchange " + std::to_string(exchange) + ": " + what;
        };
        auto stopAfter = [&](Millis delay) {
            return plat::Loop().StartOneShot(delay, [this] { AbortEngine(); });
        };
        // Opens the channel; a Stop now and then during the opening.
        auto open = [&] {
            for (int attempt = 0; attempt < 6 && engine->LinkState() != vti::lnkIdle; ++attempt) {
                std::optional<plat::Timer> stop;
                if (rng.Chance(0.05)) stop = stopAfter(Millis(rng.Between(0, 400)));
                engine->CommInit();
                engine->CommOpenPort(1);
            }
        };
        auto close = [&] {
            if (rng.Chance(0.7) && engine->LinkState() == vti::lnkIdle) {
                std::optional<plat::Timer> stop;
                if (rng.Chance(0.1)) stop = stopAfter(Millis(rng.Between(0, 3000)));
                engine->CommRelease();
            }
            engine->CommClose();
        };

        open();
        static const char* commands[] = {"QDATA", "ENERGYDATA", "PACEREFRACT", "ECGDATA", "ZERO"};
        std::set<std::string> replied;
        int chainStart = 0; // the first exchange of the run of refractory asks in hand
        const int count = rng.Between(4, 10);
        for (int i = 0; i < count && breach.empty(); ++i) {
            if (engine->LinkState() != vti::lnkIdle || rng.Chance(0.1)) {
                close();
                FastForwardBy(Millis(rng.Between(0, 500)));
                if (rng.Chance(0.3)) {
                    model = std::make_shared<ModelAnalyzer>(rng, exchange);
                    replied.clear();
                }
                open();
                chainStart = exchange + 1;
                if (engine->LinkState() != vti::lnkIdle) continue;
            }
            const std::string command = commands[rng.Between(0, 4)];
            ++exchange;
            const size_t writesBefore = model->heard.size();

            std::optional<plat::Timer> stop;
            bool stopped = false;
            auto stopNow = [&] {
                AbortEngine();
                stopped = true;
                // Writes made before the Stop are delivered before this marker.
                plat::Loop().Post([m = model] { m->stopMarked = true; });
            };
            const int stopKind = rng.Between(0, 19);
            if (stopKind == 0) stop = plat::Loop().StartOneShot(Millis(rng.Between(0, 12000)), stopNow);
            if (stopKind == 1) WhenState(vti::lnkSending, [&] { plat::Loop().Post(stopNow); });
            if (stopKind == 2) stop = plat::Loop().StartOneShot(Millis(rng.Between(3000, 3200)), stopNow);

            const std::string reply = Exchange(command);
            ++mExchanges;
            if (!reply.empty()) ++mReplies;
            const bool lost = engine->LinkState() == vti::lnkClosed;
            mLost += lost;
            RunUntilIdle();
            if (model->writesAfterStop > 0) fail("written after the Stop");
            model->stopMarked = false;
            model->writesAfterStop = 0;
            stop.reset();

            std::vector<size_t> writes;
            for (size_t w = writesBefore; w < model->heard.size(); ++w) {
                if (model->heard[w].exchange == exchange) writes.push_back(w);
            }
            if (command != "PACEREFRACT" && !writes.empty()) chainStart = exchange + 1;
            if (lost && !stopped) {
                for (const size_t w : writes) {
                    if (model->heard[w].answeredInTime && !model->heard[w].afterCut) fail("declared lost, though write " + std::to_string(w) + " was answered in time");
                }
            }
            if (!reply.empty()) {
                if (engine->mfLinkTimeOut) fail("a reply with the time-out flag: " + reply);
                std::string seen = reply;
                const auto line = model->lines.find(seen);
                if (line == model->lines.end()) {
                    fail("a reply the analyzer never sent whole: " + ::testing::PrintToString(reply));
                } else {
                    const Heard& write = model->heard[line->second.write];
                    const bool chained = command == "PACEREFRACT" && write.command == command && write.exchange >= chainStart;
                    if (write.exchange != exchange && !chained) fail(::testing::PrintToString(reply) + " is the answer of exchange " + std::to_string(write.exchange));
                    if (!replied.insert(reply).second) fail(::testing::PrintToString(reply) + " is the reply of two exchanges");
                }
            }
            if (stopped && !reply.empty() && engine->LinkState() == vti::lnkIdle && reply != engine->Reply()) {
                fail("a reply after a Stop");
            }
            // A prompt or a banner while nothing is owed (and no line cut for good waits unread
            // for a look that tells it was cut: nobody looks between exchanges).
            FastForwardBy(Millis(rng.Between(0, 1500)));
            if (model->Idle() && engine->Ledger().Owed() == 0 && !engine->Ledger().LineOpen() && rng.Chance(0.3)) {
                model->SendNow(rng.Chance(0.5) ? ">" : "READY\r\n");
            }
        }
        close();
        RunUntilIdle();
        plat::InProcessDevices::Unregister(ModelName);
        return breach;
    }

    // Runs seeds from `first` until `exchanges` exchanges have run; the number of breaches.
    int Search(uint32_t first, int64_t exchanges, std::string& firstBreach)
    {
        int breaches = 0;
        for (uint32_t seed = first; mExchanges < exchanges; ++seed) {
            const std::string breach = RunCase(seed);
            if (breach.empty()) continue;
            if (firstBreach.empty()) firstBreach = breach;
            ++breaches;
        }
        return breaches;
    }

    void Report(plat::TimePoint start, int breaches)
    {
        std::cout << "virtual hours: " << std::chrono::duration_cast<std::chrono::minutes>(Now() - start).count() / 60.0
                  << ", exchanges: " << mExchanges << ", replies: " << mReplies << ", links lost: " << mLost
                  << ", breaches: " << breaches << "\n";
    }
};

// ZARVIK_CONTRACT_SEED=n runs seed n alone; ZARVIK_CONTRACT_TRACE=1 prints what the analyzer
// heard and sent.
TEST_F(LinkContract, EveryReplyKeepsTheContractAtRandom)
{
    const auto start = Now();
    std::string first;
    const int breaches = std::getenv("ZARVIK_CONTRACT_SEED") ? !RunCase(std::atoi(std::getenv("ZARVIK_CONTRACT_SEED"))).empty() : Search(1, 20000, first);
    EXPECT_EQ(breaches, 0) << first;
    Report(start, breaches);
}

// The long search: a million exchanges or more, with seeds of its own. The normal run skips it;
// ZARVIK_LONG_SEARCH=1 runs it.
TEST_F(LinkContract, LongSearch)
{
    if (!std::getenv("ZARVIK_LONG_SEARCH")) GTEST_SKIP() << "set ZARVIK_LONG_SEARCH=1 to run it";
    const auto start = Now();
    std::string first;
    const int breaches = Search(1000001, 1000000, first);
    EXPECT_EQ(breaches, 0) << first;
    Report(start, breaches);
}

} // namespace
