/*
 * Holds the shared steps of the instrument link commands. It parses "--port N [--device PATH]"
 * ahead of the command words, maps the device onto the port and takes hold of it, and creates link
 * objects, registering the library once when the class is unknown. It then opens the instrument's
 * channel, quotes text as a C string, and sends message boxes to a stream for a scope. A command
 * parses first, prepares the link, then opens the instrument on the parsed port.
 */
#include "apps/host/InstrumentLink.h"
#include "apps/host/TestRun.h"

#include "instrument/VtiClasses.h"

#include "instrument/IZarvikVTi.h"

#include "host/units/HostMtiSettings.h"

#include "apps/host/ServerLibraries.h"
#include "instrument/ZarvikModule.h"
#include "platform/base/ComError.h"
#include "platform/com/ComRuntime.h"
#include "platform/serial/PortMap.h"
#include "platform/ui/MessageBox.h"

#include <charconv>
#include <cstdio>

namespace zhost {

namespace {

std::optional<int32_t> Integer(const std::string& text)
{
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: "8a" stops at 'a' and gives nullopt, as do "", "+8" and
    // values beyond int32.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

class StreamMessageBox : public plat::IMessageBoxService {
public:
    explicit StreamMessageBox(std::ostream& stream) : mStream(stream) {}
    // Answers at once with the style's default answer, so nothing waits on a person; the title is
    // dropped.
    int Show(const std::string& prompt, int style, const std::string&) override
    {
        mStream << "zarvik-host: " << prompt << '\n';
        mStream.flush();
        return plat::DefaultAnswer(style);
    }

private:
    std::ostream& mStream;
};

} // namespace

LinkArguments ParseLinkArguments(const std::vector<std::string>& args, bool takesWords)
{
    LinkArguments arguments;
    bool havePort = false;
    size_t i = 0;
    // Options are read only up to the first other word, so a later "--port" belongs to the words;
    // a repeated option keeps its last value.
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg != "--port" && arg != "--device") {
            // Only a "--" prefix marks an option, so "-5" or "-" starts the words instead.
            if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') throw UsageError("unknown option '" + arg + "'");
            break;
        }
        if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
        const std::string& value = args[++i];
        if (arg == "--port") {
            auto port = Integer(value);
            if (!port) throw UsageError("--port needs a number, not '" + value + "'");
            arguments.port = *port;
            havePort = true;
        } else {
            if (value.empty()) throw UsageError("--device needs a path");
            arguments.device = value;
        }
    }
    if (!havePort) throw UsageError("--port N is required");
    // i is the first word's index, already past any "--": {"--port","3","--","--x"} gives i = 3
    // and the words {"--x"}.
    arguments.words.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    if (!takesWords && !arguments.words.empty()) throw UsageError("unexpected argument '" + arguments.words.front() + "'");
    if (takesWords && arguments.words.empty()) throw UsageError("no command given");
    return arguments;
}

std::shared_ptr<plat::PortHold> PrepareLink(const LinkArguments& arguments)
{
    // The path is checked before the override, so a bad path leaves the port map unchanged.
    if (arguments.device) CheckDevicePath(*arguments.device);
    if (arguments.device) plat::PortMap::SetOverride(arguments.port, *arguments.device);
    return plat::SerialPort::Hold(arguments.port);
}

void RaiseRefusal(const plat::PortRefusalWatch& watch)
{
    // Only the first refusal is thrown; any later ones are dropped.
    if (!watch.Refusals().empty()) throw watch.Refusals().front();
}

plat::ObjectPtr CreateLinkObject(const std::string& clsid)
{
    try {
        return plat::CreateObject(clsid);
    } catch (const plat::ComError& error) {
        // Any other COM error propagates; only an unregistered class leads to registration and a
        // second try, whose failure also propagates.
        if (error.Number() != plat::rt::ClassNotRegistered) throw;
    }
    plat::RegisterServerLibrary(DeliverablePath("telvoZarvikVti"));
    return plat::CreateObject(clsid);
}

std::string CQuote(const std::string& text)
{
    std::string quoted = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '\r': quoted += "\\r"; break;
        case '\n': quoted += "\\n"; break;
        case '\t': quoted += "\\t"; break;
        case '\\': quoted += "\\\\"; break;
        case '"': quoted += "\\\""; break;
        default:
            // Each byte from 0x7F up is escaped on its own, so UTF-8 text comes out as octal
            // bytes; ESC (0x1B) becomes \033.
            if (c < 0x20 || c >= 0x7F) {
                // Three octal digits: unlike \x, the escape cannot run on into a following digit.
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\%03o", c);
                quoted += escaped;
            } else {
                quoted += static_cast<char>(c);
            }
        }
    }
    return quoted + "\"";
}

MessagesTo::MessagesTo(std::ostream& stream)
    : mPrevious(plat::SetMessageBoxService(std::make_shared<StreamMessageBox>(stream)))
{
}

MessagesTo::~MessagesTo()
{
    // Puts back the service that the constructor replaced.
    plat::SetMessageBoxService(std::static_pointer_cast<plat::IMessageBoxService>(mPrevious));
}

std::shared_ptr<vti::IZarvikVTi> OpenInstrument(int32_t port)
{
    host::HostMtiSettings::SetPortOverride(zarvik::ModuleKey, port);
    auto instrument = CreateLinkObjectAs<vti::IZarvikVTi>(vti::CLSID_CZarvikVTi);
    if (!instrument) throw plat::ComError(plat::rt::ObjectLacksMember, "zarvik-host", "the instrument lacks its interface");
    try {
        instrument->OpenChannel();
    } catch (const plat::ComError& error) {
        // An instrument error on open is not thrown; the state check below decides instead, and
        // any state but idle gives an empty result.
        if (error.Number() != vti::eeVTI_Error) throw;
    }
    if (instrument->State() != vti::evtiIdle) return nullptr;
    return instrument;
}

} // namespace zhost
