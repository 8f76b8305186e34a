/*
 * Finds the user's home, settings, data and desktop directories from the environment, the password
 * database and the user-dirs.dirs file. The other lookups build on home_directory, and
 * desktop_directory also reads its file from under config_home. Nothing is cached, so each call
 * sees the current environment.
 */
#include "host/user_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace platform::host {
namespace {

// A relative value is treated like an unset one; both come back empty, which callers take as the
// sign to use their default.
std::string absolute_variable(const char* name) {
    const char* v = std::getenv(name);
    return v && v[0] == '/' ? v : "";
}

std::string without_trailing_slash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Compares device and inode, so links and different spellings of one directory match. If either
// path cannot be examined the answer is false.
bool same_file(const std::string& a, const std::string& b) {
    struct stat x, y;
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// XDG_DESKTOP_DIR="$HOME/Desktop" or "/abs/path", with \ before ", $ or \.
std::optional<std::string> from_user_dirs(const std::string& home) {
    std::ifstream in(config_home() + "/user-dirs.dirs");
    std::string line;
    constexpr std::string_view key = "XDG_DESKTOP_DIR=\"";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string raw = line.substr(key.size());
        // Searching from the end finds the closing quote even when the value holds escaped quotes.
        size_t end = raw.rfind('"');
        if (end == std::string::npos) return std::nullopt;
        raw.resize(end);
        std::string value;
        if (raw.compare(0, 5, "$HOME") == 0) {
            value = home;
            raw.erase(0, 5);
        }
        // A backslash is dropped and the character after it taken literally, so a\$b becomes a$b;
        // a lone backslash at the very end is kept.
        for (size_t i = 0; i < raw.size(); ++i) value += raw[i] == '\\' && i + 1 < raw.size() ? raw[++i] : raw[i];
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::string home_directory() {
    std::string home = absolute_variable("HOME");
    if (home.empty()) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : "/";
    }
    return without_trailing_slash(home);
}

std::string config_home() {
    std::string v = absolute_variable("XDG_CONFIG_HOME");
    return v.empty() ? home_directory() + "/.config" : without_trailing_slash(v);
}

std::string data_home() {
    std::string v = absolute_variable("XDG_DATA_HOME");
    return v.empty() ? home_directory() + "/.local/share" : without_trailing_slash(v);
}

std::optional<std::string> desktop_directory() {
    std::string home = home_directory();
    std::optional<std::string> dir = from_user_dirs(home);
    if (!dir) {
        std::string v = absolute_variable("XDG_DESKTOP_DIR");
        dir = v.empty() ? home + "/Desktop" : v;
    }
    // These checks apply to whichever source gave the path. A bad value in user-dirs.dirs
    // therefore yields none and does not fall back to the variable or ~/Desktop.
    if (dir->empty() || (*dir)[0] != '/' || !is_directory(*dir) || same_file(*dir, home)) return std::nullopt;
    return without_trailing_slash(*dir);
}

}  // namespace platform::host
