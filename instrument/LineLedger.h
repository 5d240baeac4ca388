#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace vti {

// Which whole line of the serial line answers which write. The protocol has no sequence
// numbers, so the ledger works from one stated model of the analyzer, and from the events the
// engine tells it (every write, every text received with its time, every end of a reply time);
// it decides which line is the reply of the exchange in hand and which lines, or rests of
// lines, are owed to earlier writes and dropped. It does no I/O and keeps no timers.
//
// The model of the analyzer:
//   - It answers every write with one line, in the order of the writes, and is busy while an
//     answer goes out: an answer begins within the reply time T (3000 ms by default) after the
//     later of its write and the end of the answer before it, or never.
//   - The pieces of a line come less than PieceGap (500 ms) apart, and a line ends within T
//     after it begins. A line may be cut for good: its line end never comes, and it ends
//     PieceGap after its last piece. The ledger takes a line for cut when a look at the line
//     finds it silent that long (a reply of the last write is awaited to the end of its reply
//     time instead, and then dropped up to its LF over one resend, so that a late tail is never
//     the resend's answer).
//   - A refractory measurement ("PACEREFRACT") answers within MeasurementTime (10 s) instead of
//     T; a refractory ask heard while its measurement runs has no answer of its own. (An ask
//     written while a measurement's answer is owed is owed an answer of its own only if that
//     answer never comes.)
//   - Control bytes (NUL, XON, XOFF, a lone CR, DEL) may come at any time; printable text
//     without a line end comes only while nothing is owed.
//   - A channel may be closed and opened again while the analyzer still answers: the ledger
//     lives as long as the engine, so what is owed is kept across a close and an opening.
// Outside the model: printable noise while an answer is owed, and an analyzer slower than T
// after its previous answer. The ledger stays on the safe side of the second as far as the
// engine's own tolerance goes: an answer is awaited AnswerGrace (the resend pause) beyond T, as
// an answer in the resend pause is dropped.
//
// What it keeps:
//   owed answers  one per write not yet answered, oldest first, each with its write's time, its
//                 exchange and whether it is a measurement's. Its latest start is the bound
//                 after the later of its write and the end of the last answer (and, for
//                 answers owed while the port was closed, the latest end of those before it).
//   the open line a line whose first byte came and whose line end has not: the candidate reply
//                 of the exchange in hand (its text kept, up to MaxLine characters) or a dropped
//                 line. A line silent for PieceGap was cut; a line that was open at a write or
//                 at the end of its reply time is dropped up to its LF, however late that comes.
//   the exchange  the command in hand, whether it is collecting a reply (from each write to the
//                 end of that write's reply time), and its reply once a whole line gave it.
//   a kept answer a measurement's whole answer that came after its ask ended: the reply of the
//                 next refractory ask, which then writes nothing.
//
// Rules:
//   - A line whose first byte comes belongs to the oldest owed answer that can still begin;
//     those whose latest start has passed will not come. As the line may yet be a late answer
//     of one passed, as many more answers are awaited a reply time after it before a new
//     exchange writes. With nothing owed, text is noise and opens no line; a control character
//     never begins a line, and NUL, XON, XOFF and DEL are no part of a line.
//   - While the port is closed nobody hears the line: at the next opening, every owed answer
//     may have come at its latest and still be arriving.
//   - A line is the reply only if the answer it came for belongs to the exchange in hand and the
//     exchange is collecting (a measurement's: also before its next ask writes).
//   - The engine writes a command of a new exchange only when no answer owed to an earlier
//     exchange can still start and no line is still arriving (OwedUntil), and it tells every
//     byte before it writes. A refractory ask that took over the running measurement is written
//     at once: the analyzer gives it no answer of its own.
//   - A link command's answer (the check's, the release's) is a line beginning "OK" or "ERR"
//     and ending CR LF; another line while it is owed (a banner) is noise and leaves it owed.
class LineLedger {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // LinkCheck: the link command, written to check the link or to release the analyzer.
    enum class Kind { Command, Refractory, LinkCheck };

    static constexpr std::chrono::milliseconds DefaultReplyTime{3000};
    static constexpr std::chrono::milliseconds PieceGap{500};
    static constexpr std::chrono::milliseconds MeasurementTime{10000};
    static constexpr std::chrono::milliseconds AnswerGrace{200};
    static constexpr size_t DefaultMaxLine = 64 * 1024;

    explicit LineLedger(std::chrono::milliseconds replyTime = DefaultReplyTime, size_t maxLine = DefaultMaxLine);

    // Another line (another port): nothing earlier is owed or open.
    void Reset();
    // An exchange begins: the command in hand from now on. Its reply may already be here (the
    // kept answer of a running measurement, for a refractory ask).
    void Begin(Kind kind);
    // A write of the exchange in hand (its first or a resend; a link check run again).
    void Wrote(TimePoint at);
    // Text from the line, in the order it came, and when it was read; empty text: the line was
    // looked at and had nothing.
    void Received(std::string_view text, TimePoint at);
    // Nobody heard the line from `from` to `to` (the port was closed): every owed answer that
    // could begin then may have come, at its latest, and the answers after it later still.
    void Unheard(TimePoint from, TimePoint to);
    // The reply time of the last write ended at `at`, or an abort ended the wait, without a
    // reply.
    void ReplyTimeEnded(TimePoint at);
    // When every owed answer's latest start has passed by `now`, none of them will come any
    // more. With ownToo false, the answers owed to the exchange in hand (a measurement a
    // refractory ask took over) are left out: they are neither waited for nor given up.
    void Expire(TimePoint now, bool ownToo = true);

    // The reply of the exchange in hand: one whole line, its line end included.
    bool HasReply() const { return mHasReply; }
    const std::string& Reply() const { return mReply; }
    // A line ran beyond MaxLine characters without a line end since the last write.
    bool Overflowed() const { return mOverflowed; }
    // Whole lines ending CR LF that came since the last write of a link check and were no
    // answer to it.
    int NoiseLines() const { return mNoiseLines; }
    // Lines that ended (LF), whatever they answered.
    uint64_t LinesEnded() const { return mLinesEnded; }
    // The time until which an owed answer may still begin, or the open line still go on; none
    // when nothing is owed or open.
    std::optional<TimePoint> OwedUntil(bool ownToo = true) const;
    // Answers owed, the measurement's among them.
    int Owed() const { return static_cast<int>(mOwed.size()) + mLateOwed; }
    bool LineOpen() const { return mLine.open; }
    // When the open line counts as cut if nothing more of it comes by then (a look at the line
    // is due then); none when no line is open, when it may be the last write's reply (it is
    // awaited to the end of its reply time) or when it is dropped up to its LF.
    std::optional<TimePoint> LineCutAt() const;
    // A refractory measurement's answer is still to come (not begun, or begun and not ended).
    bool MeasurementRunning() const;
    // A measurement's whole answer waits for the next refractory ask.
    bool HasKeptAnswer() const { return mKept.has_value(); }

private:
    struct Debt {
        uint64_t exchange; // 0: an answer nobody asks for any more
        bool measurement;
        TimePoint wrote;
        bool check = false; // a link command's: only a line "OK"/"ERR" CR LF answers it
        bool orNone = false; // a refractory ask heard while a measurement may still run: it has
                             // no answer if the measurement's answer comes
        // The analyzer may be busy until then with answers before it that went unheard.
        TimePoint busyUntil{};
    };
    struct Line {
        bool open = false;
        bool candidate = false;   // the text is kept: it may be the reply
        bool check = false;       // taken for a link command's answer, not yet judged
        bool dropped = false;     // judged, but no reply whatever it is
        bool measurement = false; // a measurement's answer
        bool toLineEnd = false;   // dropped up to its LF, however late that comes
        bool heldOverWrite = false; // kept open over a resend once already
        int late = 0;               // owed answers whose latest start passed before it began
        bool ghost = false;         // an answer a late line may have left owed: dropped to its LF
        bool beforeLaterWrite = false; // taken by a write of the exchange with a later one
        uint64_t exchange = 0;
        TimePoint last{};         // when its last piece came
        size_t run = 0;           // characters since it began or since the last write
        std::string text;
    };

    enum class Phase { Before, Collecting, Ended };

    TimePoint LatestStart(const Debt& debt) const;
    void OpenLine(TimePoint at);
    void CloseLine(TimePoint at);
    void CutLine();
    void DropLine();
    void EndMeasurement();
    // A line ended that began after `skipped` owed answers' latest starts: as many answers may
    // still come, each a reply time after the one before.
    void NoteLate(int skipped, TimePoint end);

    std::chrono::milliseconds mReplyTime;
    size_t mMaxLine;
    std::deque<Debt> mOwed;
    Line mLine;
    // When the last answer ended: the analyzer is free from then on.
    TimePoint mFreeAt{};
    // A line that began after an owed answer's latest start may have been that answer, late:
    // the answer after it may begin until then.
    TimePoint mLateUntil{};
    int mLateOwed = 0;
    // A line that went unheard may go on until then.
    TimePoint mQuietUntil{};
    // When the line was last looked at.
    TimePoint mLookedAt{};
    uint64_t mExchange = 0;
    Kind mKind = Kind::Command;
    Phase mPhase = Phase::Ended;
    bool mHasReply = false;
    std::string mReply;
    bool mOverflowed = false;
    int mNoiseLines = 0;
    uint64_t mLinesEnded = 0;
    std::optional<std::string> mKept;
};

} // namespace vti
