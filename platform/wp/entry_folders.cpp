#include "wp/entry_folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform::wp {

namespace {

namespace fs = std::filesystem;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::optional<std::string> home() {
    std::string h = env("HOME");
    if (h.empty() || h[0] != '/') return std::nullopt;
    return h;
}

std::string base(const char* variable, const std::string& fallback) {
    std::string v = env(variable);
    return !v.empty() && v[0] == '/' ? v : fallback;
}

// XDG_DESKTOP_DIR="$HOME/Desktop" or "/abs/path", with \ before ", $ or \.
std::optional<std::string> from_user_dirs(const std::string& home_dir) {
    std::ifstream in(base("XDG_CONFIG_HOME", home_dir + "/.config") + "/user-dirs.dirs");
    std::string line;
    constexpr std::string_view key = "XDG_DESKTOP_DIR=\"";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string raw = line.substr(key.size());
        size_t end = raw.rfind('"');
        if (end == std::string::npos) return std::nullopt;
        raw.resize(end);
        std::string value;
        if (raw.compare(0, 5, "$HOME") == 0) {
            value = home_dir;
            raw.erase(0, 5);
        }
        for (size_t i = 0; i < raw.size(); ++i) value += raw[i] == '\\' && i + 1 < raw.size() ? raw[++i] : raw[i];
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> desktop_folder() {
    std::optional<std::string> h = home();
    if (!h) return std::nullopt;
    std::optional<std::string> dir = from_user_dirs(*h);
    if (!dir && !env("XDG_DESKTOP_DIR").empty()) dir = env("XDG_DESKTOP_DIR");
    if (!dir) dir = *h + "/Desktop";
    std::error_code ec;
    if (dir->empty() || (*dir)[0] != '/' || !fs::is_directory(*dir, ec) || fs::equivalent(*dir, *h, ec))
        return std::nullopt;
    return dir;
}

std::optional<std::string> applications_folder() {
    std::optional<std::string> h = home();
    std::string data = base("XDG_DATA_HOME", h ? *h + "/.local/share" : "");
    if (data.empty()) return std::nullopt;
    std::string dir = data + "/applications";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    return dir;
}

}  // namespace platform::wp
