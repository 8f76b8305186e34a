/*
 * Finds a driver plugin by file name in an ordered list of folders, loads it and returns its entry
 * once the interface number matches. The first folder that has the file decides: if that file will
 * not load, the search ends with its error instead of trying a later folder. The listing walks the
 * same folders under the same naming rule, so the names it offers are ones the loader would look
 * for.
 */
#include "drivers/load_driver.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/cp437.h"
#include "drivers/sound/sound.h"
#include "host/closing_signals.h"
#include "host/printable.h"

namespace platform {

namespace {
namespace fs = std::filesystem;

// What driver_exports.list exports, named once here so that the linker keeps
// each in every program, also where the program itself calls none of them.
[[gnu::used]] const void* const driver_services[] = {
    reinterpret_cast<const void*>(&host_lost),
    reinterpret_cast<const void*>(&host_lost_here),
    reinterpret_cast<const void*>(&sound::play_tone),
    reinterpret_cast<const void*>(&cp437_to_utf8),
    reinterpret_cast<const void*>(&unicode_to_cp437),
    reinterpret_cast<const void*>(&utf8_code_points),
    reinterpret_cast<const void*>(&host::printable),
    reinterpret_cast<const void*>(&host::printable_program_name),
};

std::vector<fs::path> driver_folders() {
    std::vector<fs::path> folders;
    // secure_getenv gives null in a program running with raised privileges, so there the
    // environment cannot choose which library is loaded.
    if (const char* first = secure_getenv("ORVANE_DRIVER_PATH"); first && *first) folders.emplace_back(first);
    std::error_code ec;
    // The link names the real executable, even when the program was started through a symbolic
    // link or found on PATH.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path here = self.parent_path();
        folders.push_back(here);
        folders.push_back(here / "drivers");
        folders.push_back((here / ".." / "lib" / "orvane" / "drivers").lexically_normal());
    }
    folders.push_back(fs::path(ORVANE_INSTALL_PREFIX) / "lib" / "orvane" / "drivers");
    // A program in <prefix>/bin finds the prefix's twice.
    std::vector<fs::path> unique;
    // Keeps the first of equal folders and the order, which is the order of search. The comparison
    // is by text, which is why the ".." above was resolved: /opt/x/bin/../lib becomes /opt/x/lib.
    for (const fs::path& f : folders)
        if (std::find(unique.begin(), unique.end(), f) == unique.end()) unique.push_back(f);
    return unique;
}

std::string file_name(std::string_view name) { return "orvane-driver-" + std::string(name) + ".so"; }

// The name goes into a file name: nothing that could lead elsewhere.
bool plain(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Joins the folders for a message, as in "a, b or c".
std::string listed(const std::vector<fs::path>& folders) {
    std::string out;
    for (size_t i = 0; i < folders.size(); ++i) {
        if (i) out += i + 1 == folders.size() ? " or " : ", ";
        out += folders[i].string();
    }
    return out;
}

}  // namespace

// On null, error holds the reason; missing is true only when no file was found, not when one was
// found and refused.
const DriverPlugin* load_driver_plugin(std::string_view name, std::string& error, bool& missing) {
    const std::string file = file_name(name);
    std::vector<fs::path> folders = driver_folders();
    std::string said = "cannot load the " + host::printable(name) + " driver";
    missing = false;
    void* lib = nullptr;
    std::string path;
    for (const fs::path& f : folders) {
        // A name that is not plain never reaches a path; lib stays null, so it is reported as
        // missing.
        if (!plain(name)) break;
        path = (f / file).string();
        // Only existence is asked, so a file that cannot be read still goes to dlopen and its
        // reason is told.
        if (access(path.c_str(), F_OK) != 0) continue;
        // Never closed: the driver it makes lives until the process ends.
        lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib) break;
        // Read at once and only once, since dlerror clears the message it returns. RTLD_NOW makes
        // an unresolved function fail here and not at its first call.
        std::string why = dlerror();
        // The loader's reason names the file again when it is the file's own.
        if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
        error = said + " " + host::printable(path) + ": " + host::printable(why);
        return nullptr;
    }
    if (!lib) {
        missing = true;
        error = said + ": no " + host::printable(file) + " in " + host::printable(listed(folders));
        return nullptr;
    }
    said += " " + host::printable(path);
    // The symbol is a data object inside the library, so the pointer stays good only while the
    // library is loaded.
    auto* plugin = static_cast<const DriverPlugin*>(dlsym(lib, ORVANE_DRIVER_ENTRY));
    if (!plugin) {
        error = said + ": it has no " ORVANE_DRIVER_ENTRY ", so it is not an Orvane driver";
        return nullptr;
    }
    // Checked before the caller can use anything else in the plugin, whose layout may differ under
    // another number.
    if (plugin->abi != driver_abi) {
        error = said + ": it was built for driver interface " + std::to_string(plugin->abi) +
                ", this program needs " + std::to_string(driver_abi) + " (a plugin of another version)";
        return nullptr;
    }
    return plugin;
}

std::vector<std::string> available_drivers() {
    std::vector<std::string> names;
    const std::string prefix = "orvane-driver-", suffix = ".so";
    for (const fs::path& f : driver_folders()) {
        std::error_code ec;
        // A folder that is absent or unreadable sets ec and is passed over without an exception.
        for (fs::directory_iterator it(f, ec), end; !ec && it != end; it.increment(ec)) {
            std::string file = it->path().filename().string();
            // The length test demands at least one character of name and keeps the subtraction
            // below from wrapping: "orvane-driver-xcb.so" has 20 characters, less 14 and 3 leaves
            // 3.
            if (file.size() <= prefix.size() + suffix.size() || !file.starts_with(prefix) || !file.ends_with(suffix))
                continue;
            std::string name = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
            // A plugin present in several folders is listed once.
            if (plain(name) && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
