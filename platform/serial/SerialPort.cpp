/*
 * Implements the serial port object. SetPortOpen resolves the port number through PortMap, opens
 * an in-process line or a termios device, and starts it with a callback that feeds arriving bytes
 * to OnData, which buffers them in mReceived. Input, InBufferCount and the discard members then
 * work on that buffer and the device. Close drops the device at once but leaves its release to a
 * later turn of the event loop. Hold and CheckFree take or test a PortHold without opening. Each
 * live PortRefusalWatch is kept in a process-wide list and gets a copy of each refusal that an
 * open meets.
 */
#include "platform/serial/SerialPort.h"

#include "platform/base/ComError.h"
#include "platform/loop/EventLoop.h"
#include "platform/serial/InProcessDevices.h"
#include "platform/serial/InProcessLine.h"
#include "platform/serial/PortHold.h"
#include "platform/serial/PortMap.h"
#include "platform/serial/SerialErrors.h"
#include "platform/serial/TermiosDevice.h"

#include <algorithm>

namespace plat {

// mAlive holds a pointer back to this port inside a shared_ptr, so a device callback can keep only
// a weak reference and still learn whether the port exists.
SerialPort::SerialPort() : mStatus(serr::StatusClosed), mAlive(std::make_shared<SerialPort*>(this)) {}

SerialPort::~SerialPort()
{
    *mAlive = nullptr;
    // The pointer is cleared before Close, so a data callback that fires during or after
    // destruction finds null and returns.
    Close();
}

void SerialPort::SetCommPort(int port)
{
    if (port < 1 || port > 32767) {
        throw ComError(serr::InvalidPortNumber, serr::Source, "Invalid port number " + std::to_string(port));
    }
    // The same number returns before the open check, so setting it succeeds even on an open port.
    if (port == mPort) return;
    if (PortOpen()) throw ComError(serr::PortAlreadyOpen, serr::Source, "Port already open");
    mPort = port;
}

void SerialPort::SetSettings(const std::string& text)
{
    LineSettings settings = LineSettings::Parse(text);
    // The device is configured before mSettings is stored, so a device that rejects the settings
    // raises and the stored settings stay as they were.
    if (mDevice) mDevice->Configure(settings);
    mSettings = settings;
}

void SerialPort::SetPortOpen(bool open)
{
    if (!open) {
        Close();
        mStatus = serr::StatusClosed;
        return;
    }
    if (mDevice) return;

    std::shared_ptr<SerialDevice> device;
    try {
        device = OpenDevice();
    } catch (const PortInUseError& error) {
        mStatus = error.Status();
        PortRefusalWatch::Tell(error);
        throw;
    } catch (const SerialOpenError& error) {
        mStatus = error.Status();
        throw;
    } catch (const ComError&) {
        // The port map itself could not be read (a corrupt registry store).
        mStatus = serr::StatusMapUnreadable;
        throw;
    }

    // Only a successful open gets here. A failed one keeps the status set above and leaves mDevice
    // null.
    mReceived.clear();
    mDevice = device;
    mStatus = serr::StatusConnected;
    std::weak_ptr<SerialPort*> alive = mAlive;
    std::weak_ptr<SerialDevice> weakDevice = device;
    // The callback holds only weak references, so it keeps neither the port nor the device alive.
    // The mDevice comparison drops bytes from a device that a later open has replaced.
    device->Start([alive, weakDevice](std::string_view bytes) {
        auto self = alive.lock();
        auto from = weakDevice.lock();
        // Bytes of a device that this port has closed since are not delivered.
        if (!self || !*self || !from || (*self)->mDevice != from) return;
        (*self)->OnData(bytes);
    });
}

std::shared_ptr<SerialDevice> SerialPort::OpenDevice()
{
    const PortMap::Target target = PortMap::Resolve(mPort);
    switch (target.kind) {
    case PortMap::Target::Kind::InProcess:
        // An unknown name makes Make return null, which leads to the "Port not found" error below.
        if (auto peer = InProcessDevices::Make(target.name)) return InProcessLine::Open(std::move(peer), mSettings);
        throw SerialOpenError(serr::DeviceUnavailable, serr::StatusNotFound,
                              "Device unavailable (no in-process device \"" + target.name + "\")");
    case PortMap::Target::Kind::Path:
        try {
            return TermiosDevice::Open(target.name, mSettings);
        } catch (const PortInUseError& error) {
            // The termios layer knows only the path, so the refusal is raised again with the port
            // number to read "port N (device) ...".
            throw error.ForPort(mPort);
        }
    case PortMap::Target::Kind::None:
        break;
    }
    throw SerialOpenError(serr::DeviceUnavailable, serr::StatusNotFound,
                          "Device unavailable (port " + std::to_string(mPort) + " is mapped to no device)");
}

std::shared_ptr<PortHold> SerialPort::Hold(int port)
{
    PortMap::Target target;
    try {
        target = PortMap::Resolve(port);
    } catch (const ComError&) {
        // An unreadable port map is the open's to report.
        return nullptr;
    }
    if (target.kind != PortMap::Target::Kind::Path) return nullptr;
    std::shared_ptr<PortHold> hold;
    try {
        hold = PortHold::Take(target.name);
    } catch (const PortInUseError& error) {
        throw error.ForPort(port);
    } catch (const SerialOpenError&) {
        // Any other failure is the open's to report.
        return nullptr;
    }
    // Another port of this process that has the device open counts as another holder. The hold is
    // released as the exception leaves, and the refusal names no holder.
    if (hold->ChannelOpen()) throw PortInUseError(port, target.name);
    return hold;
}

void SerialPort::CheckFree(int port)
{
    // The hold is released when this function returns, so the call only tests and raises.
    [[maybe_unused]] const auto hold = Hold(port);
}

namespace {

std::vector<PortRefusalWatch*>& Watches()
{
    // A function-local static exists before the first watch registers, whatever the order of
    // static initialisation.
    static std::vector<PortRefusalWatch*> watches;
    return watches;
}

} // namespace

PortRefusalWatch::PortRefusalWatch()
{
    Watches().push_back(this);
}

PortRefusalWatch::~PortRefusalWatch()
{
    auto& watches = Watches();
    // Each watch removes itself when destroyed, so Tell never reaches a destroyed watch.
    watches.erase(std::remove(watches.begin(), watches.end(), this), watches.end());
}

void PortRefusalWatch::Tell(const PortInUseError& refusal)
{
    for (PortRefusalWatch* watch : Watches()) watch->mRefusals.push_back(refusal);
}

std::string SerialPort::StatusText() const
{
    // While closed, this is the status left by the last open or close. While open, it is the
    // device's condition (a termios device reports "Port lost"), or "Connected" when the condition
    // is empty.
    if (!mDevice) return mStatus;
    std::string condition = mDevice->Condition();
    return condition.empty() ? std::string(serr::StatusConnected) : condition;
}

void SerialPort::RequireOpen() const
{
    if (!mDevice) throw ComError(serr::PortNotOpen, serr::Source, "Operation valid only when the port is open");
}

void SerialPort::SetOutput(const std::string& text)
{
    RequireOpen();
    mDevice->Write(text);
}

size_t SerialPort::InBufferCount() const
{
    RequireOpen();
    return mReceived.size();
}

void SerialPort::SetInBufferCount(size_t count)
{
    RequireOpen();
    if (count != 0) {
        throw ComError(serr::InvalidPropertyValue, serr::Source, "Invalid property value: the count can only be set to 0");
    }
    DiscardInput();
}

std::string SerialPort::Input()
{
    RequireOpen();
    std::string taken = std::move(mReceived);
    // A moved-from string is valid but unspecified, so it is cleared to make sure it is empty.
    mReceived.clear();
    return taken;
}

void SerialPort::DiscardInput()
{
    RequireOpen();
    mDevice->DiscardInput();
    mReceived.clear();
}

void SerialPort::DiscardOutput()
{
    RequireOpen();
    mDevice->DiscardOutput();
}

void SerialPort::SetOnReceive(std::function<void()> handler)
{
    mOnReceive = std::move(handler);
}

void SerialPort::OnData(std::string_view bytes)
{
    // min keeps the subtraction from wrapping below zero. For example, with 131,000 bytes held,
    // room is 131,072 - 131,000 = 72, so of a 100-byte delivery the first 72 are kept and 28 are
    // dropped.
    const size_t room = MaxReceived - std::min(MaxReceived, mReceived.size());
    mReceived.append(bytes.substr(0, room));
    if (mOnReceive) {
        // The copy keeps the running function alive even if the handler replaces or clears
        // mOnReceive through SetOnReceive.
        auto handler = mOnReceive;
        handler();
    }
}

void SerialPort::Close()
{
    if (!mDevice) return;
    // mDevice is emptied before device->Close, so PortOpen reads false and the data callback's
    // comparison fails while the device closes.
    auto device = std::move(mDevice);
    mDevice.reset();
    mReceived.clear();
    device->Close();
    // The device may be closed from inside its own data handler; it is released on a later
    // turn so that nothing it is still running is destroyed under it.
    if (auto loop = CurrentLoopPtr()) {
        // The posted task owns a copy of the pointer, and the device is released when that task is
        // done. With no current loop, it is released as this function returns.
        loop->Post([device] {});
    }
}

} // namespace plat
