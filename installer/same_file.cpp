#include "same_file.h"

#include <string>
#include <string_view>

#include "crt.h"

namespace {

struct DirAndName {
    std::string dir;  // empty: the current directory
    std::string_view name;
};

DirAndName Split(std::string_view path) {
    size_t cut = path.find_last_of("\\/");
    if (cut == std::string_view::npos) {
        size_t drive = path.size() >= 2 && path[1] == ':' ? 2 : 0;
        return {std::string(path.substr(0, drive)), path.substr(drive)};
    }
    // A root keeps its separator: "C:\" and "\" are directories, "C:" is not.
    bool root = cut == 0 || (cut == 2 && path[1] == ':');
    return {std::string(path.substr(0, root ? cut + 1 : cut)), path.substr(cut + 1)};
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The directory as the system resolves it, found by making it current; the
// caller puts the current directory back.
bool Resolve(const std::string& dir, std::string& resolved) {
    if (!dir.empty() && crt_chdir(dir.c_str()) != 0) return false;
    char buf[CRT_PATH_MAX];
    if (!crt_getcwd(buf, sizeof buf)) return false;
    resolved = buf;
    return true;
}

}  // namespace

BOOL SameFile(PCSZ a, PCSZ b) {
    DirAndName x = Split(a), y = Split(b);
    if (!SameIgnoringCase(x.name, y.name) || crt_access(a) != 0) return FALSE;
    char saved[CRT_PATH_MAX];
    if (!crt_getcwd(saved, sizeof saved)) return FALSE;
    std::string dirX, dirY;
    bool same = Resolve(x.dir, dirX) && crt_chdir(saved) == 0 && Resolve(y.dir, dirY) && dirX == dirY;
    crt_chdir(saved);
    return same;
}
