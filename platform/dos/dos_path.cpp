/*
 * Translates between DOS paths and host paths with the help of the drive map. host_path splits the
 * DOS text, chooses a drive, starts from its root or from the current directory, works off "." and
 * "..", and has resolve look up each name on disk. dos_path_of goes the other way by taking the
 * drive's root off the host path. The process's one current directory is the only one there is;
 * drives do not remember their own.
 */
#include "dos/dos_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/clock.h"
#include "dos/drive_map.h"
#include "dos/fs_provider.h"

namespace platform::dos {
namespace {

constexpr int drive_c = 2;

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::optional<std::string> current_directory() {
    // On the stack first: the monitor asks on every tick, and filling a
    // string of 4 KiB cost more than the system call.
    char usual[4096];
    if (getcwd(usual, sizeof usual)) return std::string(usual);
    if (errno != ERANGE) return std::nullopt;
    std::string buf(2 * sizeof usual, '\0');
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return std::nullopt;
        buf.resize(buf.size() * 2);
    }
    buf.resize(buf.find('\0'));
    return buf;
}

std::vector<std::string> names_below(const std::string& path, const std::string& root) {
    std::vector<std::string> out;
    std::string_view rest(path);
    // For root /mnt/c the path /mnt/c/Docs/a leaves Docs and a. The caller must pass a path that
    // lies under root, as only the length is used.
    rest.remove_prefix(root == "/" ? 0 : root.size());
    while (!rest.empty()) {
        while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
        size_t end = rest.find('/');
        if (!rest.empty()) out.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    return out;
}

std::string join(const std::string& dir, std::string_view name) {
    std::string p = dir;
    if (p.empty() || p.back() != '/') p += '/';
    p += name;
    return p;
}

// Walks down from `root`; once a name matches nothing the rest cannot
// exist either and is taken as written.
std::string resolve(const std::string& root, const std::vector<std::string>& names) {
    std::string path = root;
    bool exists = true;
    for (const std::string& name : names) {
        std::string exact = join(path, name);
        struct stat st;
        // The exact spelling wins over a match in another case. lstat lets a dangling link count
        // as present, so its name is kept.
        if (exists && lstat(exact.c_str(), &st) != 0) {
            if (auto m = match_name(path, name)) {
                path = join(path, *m);
                continue;
            }
            exists = false;
        }
        path = std::move(exact);
    }
    return path;
}

}  // namespace

DosPathParts split_dos_path(std::string_view dos) {
    DosPathParts parts;
    if (dos.size() >= 2 && dos[1] == ':' && ((dos[0] >= 'A' && dos[0] <= 'Z') || (dos[0] >= 'a' && dos[0] <= 'z'))) {
        parts.drive = fold(dos[0]) - 'A';
        dos.remove_prefix(2);
    }
    parts.rooted = !dos.empty() && is_separator(dos.front());
    while (!dos.empty()) {
        while (!dos.empty() && is_separator(dos.front())) dos.remove_prefix(1);
        size_t end = 0;
        while (end < dos.size() && !is_separator(dos[end])) ++end;
        if (end) parts.names.push_back(dos.substr(0, end));
        dos.remove_prefix(end);
    }
    return parts;
}

std::optional<std::string> host_path(std::string_view dos) {
    if (dos.empty() || dos.find('\0') != std::string_view::npos) {
        errno = ENOENT;
        return std::nullopt;
    }
    // A leading forward slash marks a host path, which passes through untouched; only a backslash
    // means the root of a drive.
    if (dos.front() == '/') return std::string(dos);
    DosPathParts parts = split_dos_path(dos);
    std::shared_ptr<DriveMap> map = drive_map();
    map->refresh(clock().now() + query_budget);
    auto cwd = current_directory();
    int cwd_drive = cwd ? map->drive_of(*cwd) : -1;
    // A given letter wins. Without one the current directory's drive is used, and if that
    // directory lies on no drive, a rooted path goes to C while a relative one keeps -1 and is
    // built from the host's root.
    int drive = parts.drive >= 0 ? parts.drive : parts.rooted && cwd_drive < 0 ? drive_c : cwd_drive;

    std::string root = "/";
    std::vector<std::string> names;
    if (drive >= 0) {
        auto r = map->root(drive);
        if (!r) {
            errno = ENOENT;
            return std::nullopt;
        }
        root = *r;
    } else if (!cwd) {
        return std::nullopt;
    }
    // The current directory counts only on its own drive: with it on C, "D:A.TXT" means A.TXT in
    // the root of D.
    if (!parts.rooted && cwd && drive == cwd_drive) names = names_below(*cwd, root);
    for (std::string_view n : parts.names) {
        if (n == ".") continue;
        if (n == "..") {
            // Going up stops at the drive's root, so "C:\..\X" is the same as "C:\X".
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.emplace_back(n);
    }
    return resolve(root, names);
}

std::string dos_path_of(const std::string& host) {
    std::shared_ptr<DriveMap> map = drive_map();
    int n = map->drive_of(host);
    auto root = n >= 0 ? map->root(n) : std::nullopt;
    // A host path under no drive is returned as it is, so callers can get a path without a letter.
    if (!root) return host;
    std::string out(1, static_cast<char>('A' + n));
    out += ':';
    for (const std::string& name : names_below(host, *root)) {
        out += '\\';
        out += name;
    }
    // The root itself needs its backslash, as "C:" alone would be a relative path.
    if (out.size() == 2) out += '\\';
    return out;
}

int current_drive() {
    auto cwd = current_directory();
    int n = cwd ? drive_map()->drive_of(*cwd) : -1;
    return n >= 0 ? n : drive_c;
}

}  // namespace platform::dos
