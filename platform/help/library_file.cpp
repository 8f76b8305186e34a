/*
 * Turns a library name into a parsed Library, or into an error code and a sentence for the user.
 * The caller gets the process's directories as a Places and hands them to load_library, which has
 * library_candidates turn them and the name into an ordered list of paths. The paths are read in
 * turn, and a missing one is tried again under the name dos::match_name gives. The first file
 * found settles the result: its text goes to parse_library, and a failure to read or parse it ends
 * the search.
 */
#include "help/library_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/cp437.h"
#include "dos/dos_path.h"
#include "host/host_io.h"
#include "host/printable.h"
#include "pmhelp.h"

namespace platform::help {

namespace {

// Far beyond any help text, and small enough to hold whole.
constexpr size_t most_bytes = 8u << 20;

// A separator is added only when dir does not end in one, so "/" and "a" give "/a".
std::string in_dir(const std::string& dir, std::string_view name) {
    if (dir.empty()) return std::string(name);
    return dir + (dir.back() == '/' ? "" : "/") + std::string(name);
}

// A drive letter alone is enough: C:X.HLP has no slash but still names its place.
bool has_directory(std::string_view name) {
    return name.find_first_of("/\\") != std::string_view::npos || (name.size() >= 2 && name[1] == ':');
}

// The directories the name is looked for in, for the message when it is in
// none of them.
std::string where_looked(const std::vector<std::string>& candidates) {
    std::string out;
    for (size_t i = 0; i < candidates.size(); ++i) {
        std::string dir = std::filesystem::path(candidates[i]).parent_path().string();
        // Three directories read "a, b or c", two read "a or b".
        out += (i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ") + host::printable(dir);
    }
    return out;
}

}  // namespace

Places places_of_this_process() {
    Places p;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A directory that cannot be found out stays empty, and library_candidates then leaves it out.
    if (!ec) p.program_dir = exe.parent_path().string();
    if (const char* x = std::getenv("XDG_DATA_DIRS")) p.xdg_data_dirs = x;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!ec) p.current_dir = cwd.string();
    return p;
}

std::vector<std::string> library_candidates(std::string_view name, const Places& places) {
    std::vector<std::string> out;
    if (name.empty()) return out;
    if (has_directory(name)) {
        // Forward slashes alone mark a host path, taken as it stands; a backslash or a drive makes
        // it a DOS path, and one that dos::host_path cannot map leaves the list empty.
        if (name.find('/') != std::string_view::npos && name.find('\\') == std::string_view::npos &&
            !(name.size() >= 2 && name[1] == ':')) {
            out.emplace_back(name);
        } else if (std::optional<std::string> host = dos::host_path(name)) {
            out.push_back(*host);
        }
        return out;
    }
    if (!places.program_dir.empty()) out.push_back(in_dir(places.program_dir, name));
    std::string dirs = places.xdg_data_dirs.empty() ? "/usr/local/share:/usr/share" : places.xdg_data_dirs;
    // For "/a:/b" the start goes 0, 3, 6 and the loop stops, as 6 is past the size of 5.
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(at, end - at);
        // The base directory rules: a relative entry is to be ignored.
        if (!dir.empty() && dir[0] == '/') out.push_back(in_dir(in_dir(dir, "orvane"), name));
        at = end + 1;
    }
    if (!places.current_dir.empty()) out.push_back(in_dir(places.current_dir, name));
    return out;
}

LoadedLibrary load_library(std::string_view name, const Places& places) {
    LoadedLibrary out;
    out.path = std::string(name);
    std::vector<std::string> candidates = library_candidates(name, places);
    for (const std::string& c : candidates) {
        std::string path = c;
        host::file_text f = host::read_file(path, most_bytes);
        if (f.status == host::read_status::missing) {
            // ORVMON.HLP finds orvmon.hlp, as DOS names do.
            std::filesystem::path p(c);
            std::optional<std::string> other = dos::match_name(p.parent_path().string(), p.filename().string());
            if (!other) continue;
            path = (p.parent_path() / *other).string();
            f = host::read_file(path, most_bytes);
            // The matched file may vanish before it is read, so missing again moves on as well.
            if (f.status == host::read_status::missing) continue;
        }
        out.path = path;
        std::string shown = host::printable(path);
        switch (f.status) {
        case host::read_status::ok:
            break;
        case host::read_status::not_regular:
            out.error = HMERR_READ_LIB_FILE;
            out.message = "the help library " + shown + " is not a plain file";
            return out;
        case host::read_status::too_large:
            out.error = HMERR_READ_LIB_FILE;
            out.message = "the help library " + shown + " is larger than " + std::to_string(most_bytes >> 20) + " MiB";
            return out;
        default:
            out.error = HMERR_READ_LIB_FILE;
            out.message = "cannot read the help library " + shown + ": " + std::strerror(f.error);
            return out;
        }
        ParseResult r = parse_library(f.text);
        if (!r.library) {
            out.error = HMERR_INVALID_LIB_FILE;
            // The parser's message is in code page 437, so it is converted before host::printable
            // gets it.
            out.message = "the help library " + shown + ", line " + std::to_string(r.error.line) + ": " +
                          host::printable(cp437_to_utf8(r.error.what));
            return out;
        }
        out.library = std::make_shared<const Library>(std::move(*r.library));
        return out;
    }
    out.error = HMERR_OPEN_LIB_FILE;
    std::string shown = host::printable(name);
    // Directories are listed only for a bare name; a name with one already says where it was
    // sought.
    out.message = candidates.empty() || has_directory(name)
                      ? "cannot find the help library " + shown
                      : "cannot find the help library " + shown + " in " + where_looked(candidates);
    return out;
}

}  // namespace platform::help
