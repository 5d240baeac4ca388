/*
 * Locates the instrument libraries in the lib folder next to the executable's folder, and
 * registers, unregisters or lists their classes, printing one line for each class.
 * DeliverableNames feeds DeliverablePath, which both registering and unregistering use.
 * Registering puts all libraries into one registry change, while unregistering goes library by
 * library, noting each library's classes before removing them.
 */
#include "apps/host/ServerLibraries.h"

#include "platform/base/RegistryStore.h"
#include "platform/com/ComRuntime.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace zhost {

const std::vector<std::string>& DeliverableNames()
{
    static const std::vector<std::string> names = {"telvoView", "telvoTGCL2", "telvoZarvikVti", "telvoZarvikTest", "telvoZarvik"};
    return names;
}

std::string LibraryDirectory()
{
    char exe[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    // When the executable's path cannot be read, the relative "../lib" is returned, which resolves
    // against the current directory rather than the executable's.
    if (length <= 0) return "../lib";
    std::string path(exe, static_cast<size_t>(length));
    std::string folder = path.substr(0, path.rfind('/'));
    std::string lib = folder + "/../lib";
    // If the folder cannot be resolved, the unresolved text is kept, e.g. "/opt/x/bin/../lib".
    char* real = ::realpath(lib.c_str(), nullptr);
    if (real) {
        lib = real;
        std::free(real);
    }
    return lib;
}

std::string DeliverablePath(const std::string& name)
{
    return LibraryDirectory() + "/lib" + name + ".so";
}

void RegisterDeliverables(std::ostream& out)
{
    // Every library in one change, in turn with other processes: a run that finds the plug-in
    // registered finds all of it, and runs that register into a fresh registry at once keep
    // each other's work.
    std::vector<plat::RegisteredClass> all;
    plat::Registry().ChangeInTurn([&] {
        // Emptied on entry so that the printed list never carries classes from an earlier pass of
        // the body.
        all.clear();
        for (const auto& name : DeliverableNames()) {
            for (auto& registered : plat::RegisterServerLibrary(DeliverablePath(name))) all.push_back(std::move(registered));
        }
    });
    for (const auto& registered : all) out << "registered " << registered.progId << ' ' << registered.clsid << '\n';
}

void UnregisterDeliverables(std::ostream& out)
{
    for (const auto& name : DeliverableNames()) {
        std::string path = DeliverablePath(name);
        char* real = ::realpath(path.c_str(), nullptr);
        // Classes are matched by their library against the resolved path, or against the built
        // path when it does not resolve.
        std::string library = real ? real : path;
        std::free(real);
        std::vector<plat::RegisteredClass> before;
        for (auto& registered : plat::RegisteredClasses())
            if (registered.library == library) before.push_back(std::move(registered));
        plat::UnregisterServerLibrary(path);
        for (const auto& registered : before)
            out << "unregistered " << registered.progId << ' ' << registered.clsid << '\n';
    }
}

size_t ListClasses(std::ostream& out)
{
    auto classes = plat::RegisteredClasses();
    for (const auto& registered : classes)
        out << registered.progId << '\t' << registered.clsid << '\t' << registered.library << '\n';
    return classes.size();
}

} // namespace zhost
