#include "instrument/LineLedger.h"

#include "instrument/LinkProtocol.h"

#include <algorithm>
#include <utility>

namespace vti {

namespace {

// NUL, XON/XOFF, CR, LF, DEL and the other control characters never begin a line.
bool BeginsLine(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7F;
}

// NUL, XON, XOFF and DEL may come at any moment, also inside a line: they are no part of it.
bool IsStray(char c)
{
    return c == '\0' || c == 0x11 || c == 0x13 || c == 0x7F;
}

bool IsCheckAnswer(std::string_view line)
{
    return LinkProtocol::IsConnectAnswer(line) && LinkProtocol::EndsWithCrLf(line);
}

} // namespace

LineLedger::LineLedger(std::chrono::milliseconds replyTime, size_t maxLine) : mReplyTime(replyTime), mMaxLine(maxLine) {}

void LineLedger::Reset()
{
    mOwed.clear();
    mLine = Line{};
    mFreeAt = TimePoint{};
    mLateUntil = TimePoint{};
    mLateOwed = 0;
    mQuietUntil = TimePoint{};
    mPhase = Phase::Ended;
    mHasReply = false;
    mReply.clear();
    mOverflowed = false;
    mNoiseLines = 0;
    mKept.reset();
}

void LineLedger::Begin(Kind kind)
{
    ++mExchange;
    mKind = kind;
    mPhase = Phase::Before;
    mHasReply = false;
    mReply.clear();
    mOverflowed = false;
    mNoiseLines = 0;
    if (kind != Kind::Refractory) return;
    // A refractory ask takes over the measurement still running, and only that: its answer,
    // begun or not, is this ask's. A measurement that another command's write gave up is
    // nobody's.
    for (auto& owed : mOwed) {
        if (owed.measurement && owed.exchange != 0) owed.exchange = mExchange;
    }
    if (mLine.open && mLine.measurement && mLine.candidate) mLine.exchange = mExchange;
    if (mKept) {
        mHasReply = true;
        mReply = std::move(*mKept);
        mKept.reset();
    }
}

void LineLedger::Wrote(TimePoint at)
{
    // A measurement whose answer is silent for the piece gap has ended (cut).
    const bool measuring = std::any_of(mOwed.begin(), mOwed.end(), [](const Debt& owed) { return owed.measurement; }) ||
                           (mLine.open && mLine.measurement && at - mLine.last < PieceGap);
    if (mLine.open) {
        // The rest of this exchange's line that its reply time ended is dropped up to its LF
        // however late it comes, over one resend: a late tail is never the resend's answer.
        const bool overResend = (mLine.toLineEnd && mLine.exchange == mExchange && !mLine.heldOverWrite) || mLine.ghost;
        if (at - mLine.last >= PieceGap && !overResend) {
            // Silent for the piece gap: it was cut, and the answer to this write is a line of
            // its own.
            CutLine();
        } else {
            // The rest of a line begun before this write is never the start of its answer: it
            // is dropped up to its LF.
            DropLine();
            mLine.heldOverWrite = mLine.toLineEnd;
            mLine.toLineEnd = true;
        }
    }
    mLine.run = 0;
    if (mKind != Kind::Refractory) {
        // Another command: the running measurement's answer belongs to nobody any more.
        for (auto& owed : mOwed) {
            if (owed.measurement) owed.exchange = 0;
        }
        if (mLine.open && mLine.measurement) mLine.exchange = 0;
        mKept.reset();
    }
    // An ask heard while its measurement runs gets no answer of its own; if the measurement's
    // answer never comes, it does.
    mOwed.push_back({mExchange, mKind == Kind::Refractory, at, mKind == Kind::LinkCheck, mKind == Kind::Refractory && measuring});
    mPhase = Phase::Collecting;
    mOverflowed = false;
    mNoiseLines = 0;
}

void LineLedger::Received(std::string_view text, TimePoint at)
{
    // Text read now came after the look before: only what had passed by then has passed.
    const TimePoint since = std::exchange(mLookedAt, at);
    if (text.empty()) {
        // A look at the line that found it silent for the piece gap: the open line was cut, and
        // what comes next is no part of it. (Text that comes after a longer gap may have come
        // at any time since the last look, so it cannot tell.) A line that may be the reply is
        // awaited to the end of its reply time, and then dropped up to its LF.
        if (LineCutAt() && at >= *LineCutAt()) CutLine();
        return;
    }
    for (const char c : text) {
        if (!mLine.open) {
            if (!BeginsLine(c)) continue;
            // An owed answer whose latest start has passed will not come: the line is the next
            // one's. It may yet be the late answer of the one passed, so a new exchange waits
            // a reply time after it too.
            int late = 0;
            while (!mOwed.empty() && LatestStart(mOwed.front()) < since) {
                mOwed.pop_front();
                ++late;
            }
            if (mOwed.empty()) {
                // A line after a late one may be an answer it left owed.
                if (mLateOwed > 0 && mLateUntil >= since) {
                    --mLateOwed;
                    mLine = Line{};
                    mLine.open = true;
                    mLine.ghost = true;
                    mLine.last = at;
                } else {
                    // Nothing owed: noise, which opens no line.
                    continue;
                }
            } else {
                OpenLine(at);
                mLine.late = late;
            }
        }
        if (++mLine.run > mMaxLine) {
            // A line that long is no answer: it is dropped to its end, and the attempt that
            // collects while it goes on cannot get one.
            if (mPhase == Phase::Collecting) mOverflowed = true;
            if (mLine.candidate || mLine.check) DropLine();
            // No link command's answer either: that stays owed.
            mLine.check = false;
        } else if ((mLine.candidate || mLine.check) && !IsStray(c)) {
            mLine.text.push_back(c);
        }
        if (c == LinkProtocol::LF) CloseLine(at);
    }
    if (mLine.open) mLine.last = at;
}

void LineLedger::OpenLine(TimePoint at)
{
    const Debt& first = mOwed.front();
    mLine = Line{};
    mLine.open = true;
    mLine.last = at;
    mLine.exchange = first.exchange;
    mLine.measurement = first.measurement;
    if (first.check) {
        // Judged when it ends: only an answer takes the link command's place.
        mLine.check = true;
        return;
    }
    // Any write of the exchange may be the one it answers: an earlier write's answer that
    // begins after a later write can be told from the later one's only by the text, which is
    // the same command's answer.
    mLine.candidate = first.exchange == mExchange && first.exchange != 0 && !mHasReply &&
                      (mPhase == Phase::Collecting || first.measurement);
    mLine.beforeLaterWrite =
        std::any_of(mOwed.begin() + 1, mOwed.end(), [&](const Debt& owed) { return owed.exchange == first.exchange; });
    mOwed.pop_front();
}

void LineLedger::CloseLine(TimePoint at)
{
    Line line = std::move(mLine);
    mLine = Line{};
    ++mLinesEnded;
    mFreeAt = std::max(mFreeAt, at);
    if (line.measurement) EndMeasurement();
    NoteLate(line.late, at);
    if (line.check) {
        if (!IsCheckAnswer(line.text)) {
            if (LinkProtocol::EndsWithCrLf(line.text) && line.exchange == mExchange) ++mNoiseLines;
            return;
        }
        mOwed.pop_front();
        if (!line.dropped && !mHasReply && mPhase == Phase::Collecting && line.exchange == mExchange) {
            mHasReply = true;
            mReply = std::move(line.text);
        }
        return;
    }
    if (!line.candidate || line.exchange != mExchange || mHasReply) return;
    if (mPhase == Phase::Collecting || (line.measurement && mPhase == Phase::Before)) {
        mHasReply = true;
        mReply = std::move(line.text);
    } else if (line.measurement) {
        // The ask has ended: the answer waits for the next one.
        mKept = std::move(line.text);
    }
}

void LineLedger::CutLine()
{
    // A cut line is no answer; the analyzer is free a piece gap after its last piece. A check's
    // cut line leaves the check's answer owed, as a banner does.
    mFreeAt = std::max(mFreeAt, mLine.last + PieceGap);
    if (mLine.measurement) EndMeasurement();
    NoteLate(mLine.late, mLine.last + PieceGap);
    mLine = Line{};
}

void LineLedger::NoteLate(int skipped, TimePoint end)
{
    mLateOwed += skipped;
    if (mLateOwed > 0) mLateUntil = std::max(mLateUntil, end + mReplyTime + AnswerGrace);
}

void LineLedger::EndMeasurement()
{
    // The asks heard while it ran have no answers of their own.
    std::erase_if(mOwed, [](const Debt& owed) { return owed.orNone; });
}

void LineLedger::DropLine()
{
    mLine.candidate = false;
    if (mLine.check) {
        // Still judged when it ends, for what it answers; no reply.
        mLine.dropped = true;
        return;
    }
    mLine.text.clear();
    mLine.text.shrink_to_fit();
}

void LineLedger::ReplyTimeEnded(TimePoint)
{
    if (mHasReply || mPhase == Phase::Ended) return;
    mPhase = Phase::Ended;
    // A measurement goes on: what came of its answer is kept. Any other line of the exchange
    // is dropped up to its LF.
    if (mLine.open && mLine.exchange == mExchange && !mLine.measurement) {
        DropLine();
        mLine.toLineEnd = true;
    }
}

void LineLedger::Unheard(TimePoint from, TimePoint to)
{
    if (to <= from) return;
    // A line open then may go on until the reply time after its last piece heard: nothing new
    // is written before, and what comes of it is noise.
    if (mLine.open) {
        mFreeAt = std::max(mFreeAt, mLine.last + mReplyTime);
        mQuietUntil = std::max(mQuietUntil, mLine.last + mReplyTime);
        mLine = Line{};
    }
    // Each answer owed now may have come unheard at its latest and ended within the reply time
    // after: the answers after it may begin that much later.
    TimePoint busy = mFreeAt;
    for (auto& owed : mOwed) {
        owed.busyUntil = std::max(owed.busyUntil, busy);
        const TimePoint latest = LatestStart(owed);
        if (latest > from) busy = std::max(busy, std::min(latest, to) + mReplyTime);
    }
    // The last of them may still be arriving: what comes of it until then is no answer.
    if (busy > mFreeAt) mQuietUntil = std::max(mQuietUntil, busy);
}

LineLedger::TimePoint LineLedger::LatestStart(const Debt& debt) const
{
    // An answer cannot begin before the line now arriving has ended.
    TimePoint from = std::max(debt.wrote, mFreeAt);
    from = std::max(from, debt.busyUntil);
    if (mLine.open) from = std::max(from, mLine.last + PieceGap);
    return from + (debt.measurement ? MeasurementTime : mReplyTime + AnswerGrace);
}

void LineLedger::Expire(TimePoint now, bool ownToo)
{
    std::optional<TimePoint> until;
    for (const auto& owed : mOwed) {
        if (ownToo || owed.exchange != mExchange) until = std::max(until.value_or(owed.wrote), LatestStart(owed));
    }
    // An answer may begin at its latest start: it is given up only after.
    if (mLateOwed > 0 && mLateUntil < now) mLateOwed = 0;
    if (mQuietUntil < now) mQuietUntil = TimePoint{};
    if (!until || *until >= now) return;
    std::erase_if(mOwed, [&](const Debt& owed) { return ownToo || owed.exchange != mExchange; });
}

std::optional<LineLedger::TimePoint> LineLedger::OwedUntil(bool ownToo) const
{
    std::optional<TimePoint> until;
    auto later = [&until](TimePoint t) { until = until ? std::max(*until, t) : t; };
    if (mLine.open) later(mLine.last + PieceGap);
    if (mLateOwed > 0) later(mLateUntil);
    if (mQuietUntil > TimePoint{}) later(mQuietUntil);
    for (const auto& owed : mOwed) {
        if (ownToo || owed.exchange != mExchange) later(LatestStart(owed));
    }
    return until;
}

std::optional<LineLedger::TimePoint> LineLedger::LineCutAt() const
{
    if (!mLine.open || mLine.toLineEnd || mLine.ghost || (mLine.candidate && !mLine.beforeLaterWrite)) return std::nullopt;
    return mLine.last + PieceGap;
}

bool LineLedger::MeasurementRunning() const
{
    if (mLine.open && mLine.measurement) return true;
    return std::any_of(mOwed.begin(), mOwed.end(), [](const Debt& owed) { return owed.measurement; });
}

} // namespace vti
