/*
 * Builds the errors that a failed serial open raises. ClassifyOpenErrno turns an errno into an
 * error number, a status text and a description, SerialOpenError adds the device to that
 * description, and PortInUseError writes the refusal line from the port, the device and the
 * holder.
 */
#include "platform/serial/SerialErrors.h"

#include <cerrno>
#include <cstring>

namespace plat {

SerialOpenError::SerialOpenError(const OpenFailure& failure, const std::string& device)
    : SerialOpenError(failure.number, failure.status, failure.description + ": " + device)
{
}

namespace {

std::string InUseText(int port, const std::string& device, const std::string& holder)
{
    const std::string held = " is in use by another program" + (holder.empty() ? "" : " (" + holder + ")");
    // For example, port 1, device /dev/ttyS0 and an empty holder give "port 1 (/dev/ttyS0) is in
    // use by another program"; a port of 0 or less leaves out the "port N (...)" part.
    if (port <= 0) return device + held;
    return "port " + std::to_string(port) + " (" + device + ")" + held;
}

} // namespace

PortInUseError::PortInUseError(int port, std::string device, std::string holder)
    : SerialOpenError(serr::DeviceUnavailable, serr::StatusUnavailable, InUseText(port, device, holder)), mPort(port),
      mDevice(std::move(device)), mHolder(std::move(holder))
{
}

OpenFailure ClassifyOpenErrno(int error)
{
    const std::string text = std::strerror(error);
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return {serr::DeviceUnavailable, serr::StatusNotFound, "Device unavailable (" + text + ")"};
    case EBUSY:
    case EAGAIN:
    case EIO:
        return {serr::DeviceUnavailable, serr::StatusUnavailable, "Device unavailable (" + text + ")"};
    case EACCES:
    case EPERM:
    case EROFS:
        return {serr::PermissionDenied, serr::StatusAccessDenied, "Permission denied (" + text + ")"};
    case ENOTTY:
    case EINVAL:
        return {serr::CannotSetCommState, serr::StatusNotSerial, "Could not set comm state (" + text + ")"};
    // An errno not listed above lands here, and its own strerror text becomes the status instead
    // of one of the serr statuses.
    default:
        return {serr::HardwareNotAvailable, text, "Hardware is not available (" + text + ")"};
    }
}

} // namespace plat
