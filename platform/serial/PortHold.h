#pragma once

#include <functional>
#include <memory>
#include <string>

namespace plat {

// This process's hold on a termios device. It keeps every other program off the line by each
// of the conventions that programs on a serial line keep:
//  - the device's advisory lock (flock), which keeps out root as well;
//  - exclusive mode (TIOCEXCL), which refuses a second open to anyone without privileges;
//  - a UUCP lock file in the lock folder ("LCK..ttyS0", the holder's PID as ten characters and a
//    newline), which is the only convention some programs know.
// Another program that keeps any of them is refused in turn, before the line is changed or
// written, and its exclusive mode is never cleared. A program that keeps none of them cannot be
// kept out.
//
// A hold is shared within the process: a command takes one for its whole run, and the channels
// that it opens and closes between its tests share it, so that the line is never free between
// two of them. One channel at a time uses it. The lock file is removed when the hold ends, and
// also when a signal that ends the process by default ends it (the process's own handlers are
// left as they are), and exclusive mode is then given up; a lock file left by a process that
// died otherwise is stale and is removed by the next holder.
class PortHold {
public:
    // The hold on the device: this process's own when it has one, else a new one. A device that
    // another program holds raises PortInUseError (without a port); a device that cannot be
    // opened raises the SerialOpenError that ClassifyOpenErrno gives.
    static std::shared_ptr<PortHold> Take(const std::string& path);

    ~PortHold();
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;

    const std::string& Path() const { return mPath; }

    // A descriptor of the line for a channel, which closes it when done: a duplicate of the
    // hold's own, since exclusive mode refuses even this program a second open. A line that
    // hung up since the hold was taken (an adapter pulled out and put back) is opened again
    // first, with the same checks. Raises as Take does.
    int OpenChannel();
    // Whether a channel of this process uses the line now; a second one is refused as by another
    // program.
    bool ChannelOpen() const { return mChannelOpen; }
    void CloseChannel() { mChannelOpen = false; }

    // The folder of the lock files: $ZARVIK_LOCK_DIR when it is set and not empty, else
    // /run/lock.
    static std::string LockFolder();
    // The lock file's name for a device: "LCK.." and the device's name under /dev (symbolic links
    // resolved), with "/" as "_" ("LCK..pts_3").
    static std::string LockFileName(const std::string& path);
    // Where the notice goes, once a process, that a lock folder cannot be written and the port is
    // held without a lock file; standard error by default.
    static void SetNoticeHandler(std::function<void(const std::string&)> handler);

private:
    PortHold(std::string path, std::string key);
    void OpenLine();
    void CloseLine();

    std::string mPath;
    int mFd = -1;
    // Exclusive mode is the terminal's, not this descriptor's: it is given up only when this
    // hold set it.
    bool mExclusive = false;
    // Set by this hold on a descriptor that hung up before it could be given up.
    bool mExclusiveLeft = false;
    std::string mLockFile; // ours, "" when none was made
    int mSlot = -1;        // in the table that a signal's clean-up reads
    bool mChannelOpen = false;
    std::string mKey; // which device, in the process's table of holds
};

} // namespace plat
