// WinCreateObject: a program object written as a Desktop Entry. The entry is
// written to a temporary file beside its place and renamed into it, so a
// menu or desktop never shows half an entry.
#include <atomic>
#include <filesystem>
#include <string>

#include "core/handles.h"
#include "dos/dos_path.h"
#include "core/cp437.h"
#include "host/host_io.h"
#include "pmwp.h"
#include "wp/desktop_entry.h"
#include "wp/entry_folders.h"
#include "wp/setup_string.h"

namespace platform::wp {

namespace {

// A DOS or host path as an absolute host path; nothing for an unknown drive.
std::optional<std::string> absolute_host_path(const std::string& dos) {
    std::optional<std::string> host = dos::host_path(dos);
    if (!host) return std::nullopt;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(*host, ec);
    if (ec) return std::nullopt;
    return p.lexically_normal().string();
}

std::optional<ProgramEntry> entry_from(PCSZ title, const std::map<std::string, std::string>& keys) {
    auto exe = keys.find("EXENAME");
    if (exe == keys.end() || exe->second.empty()) return std::nullopt;
    std::optional<std::string> program = absolute_host_path(exe->second);
    if (!program) return std::nullopt;
    ProgramEntry entry;
    entry.name = cp437_to_utf8(title);
    entry.exec.push_back(*program);
    if (auto p = keys.find("PARAMETERS"); p != keys.end())
        for (std::string& arg : split_parameters(p->second)) entry.exec.push_back(std::move(arg));
    // A directory or icon that cannot be placed, or named in an entry, is
    // left out, as the shell would start the program without them.
    auto optional_path = [&](const char* key) -> std::string {
        auto k = keys.find(key);
        if (k == keys.end() || k->second.empty()) return "";
        std::optional<std::string> p = absolute_host_path(k->second);
        return p && writable_value(*p) ? *p : "";
    };
    entry.path = optional_path("STARTUPDIR");
    entry.icon = optional_path("ICONFILE");
    // What the menu tells of the program, and where it files it: keys of
    // ours, which a shell that knows them not passes over.
    if (auto c = keys.find("COMMENT"); c != keys.end()) {
        std::string comment = cp437_to_utf8(c->second);
        if (writable_value(comment)) entry.comment = comment;
    }
    if (auto c = keys.find("CATEGORIES"); c != keys.end()) entry.categories = split_list(c->second);
    return entry;
}

bool write_entry(const std::string& folder, const std::string& file, const std::string& text, bool launcher,
                 bool replace) {
    std::string final_path = folder + "/" + file;
    // Files on the desktop start programs only when they may be executed.
    std::optional<std::string> temp = host::write_temp_file(final_path, text, launcher ? 0755 : 0644);
    if (!temp) return false;
    // A link at the entry's name is replaced, not followed: entries stay in
    // their folder.
    return replace ? host::replace_file(*temp, final_path) : host::place_new_file(*temp, final_path);
}

std::atomic<uint32_t> objects_made{0};

}  // namespace

}  // namespace platform::wp

using namespace platform;
using namespace platform::wp;

HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation, ULONG ulFlags) {
    if (!pszClassName || std::string_view(pszClassName) != "WPProgram" || !pszTitle || !*pszTitle) return 0;
    std::map<std::string, std::string> keys = parse_setup_string(pszSetupString ? pszSetupString : "");
    std::optional<ProgramEntry> entry = entry_from(pszTitle, keys);
    if (!entry) return 0;
    auto id = keys.find("OBJECTID");
    std::optional<std::string> file = id != keys.end() ? entry_file_for_id(id->second) : entry_file_for_title(pszTitle);
    if (!file) return 0;
    bool on_desktop = pszLocation && std::string_view(pszLocation) == "<WP_DESKTOP>";
    std::optional<std::string> folder = on_desktop ? desktop_folder() : applications_folder();
    if (!folder) return 0;
    std::optional<std::string> text = format_desktop_entry(*entry);
    if (!text || !write_entry(*folder, *file, *text, on_desktop, ulFlags != CO_FAILIFEXISTS)) return 0;
    uint32_t n = (objects_made.fetch_add(1) % 0xFFFF) + 1;
    return (static_cast<uint32_t>(HandleKind::object) << 28) | n;
}
