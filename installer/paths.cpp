/*
 * Edits and checks path text, in place or into a buffer the caller provides. Both '\' and '/'
 * separate levels, except in shortening, where the first character picks one.
 */
#include "paths.h"

#include <cstring>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

PSZ ReplaceExtension(PSZ path, size_t size, PCSZ extension) {
    size_t length = strnlen(path, size);
    bool terminated = length < size;
    size_t name = 0;
    for (size_t i = 0; i < length; ++i)
        if (IsSeparator(path[i])) name = i + 1;
    // Cuts at the first dot after the last separator: C:\X.Y\A.B.C with .INI becomes C:\X.Y\A.INI.
    if (PCSZ dot = static_cast<PCSZ>(std::memchr(path + name, '.', length - name))) length = size_t(dot - path);
    size_t added = std::strlen(extension);
    // The terminator needs a byte too, so a sum equal to size already fails.
    if (!terminated || length + added >= size) {
        if (size) path[0] = '\0';
        return nullptr;
    }
    std::memcpy(path + length, extension, added + 1);
    return path;
}

PSZ ShortenPathForDisplay(PSZ out, PCSZ path, ULONG limit) {
    size_t length = std::strlen(path);
    if (length <= limit) {
        std::memcpy(out, path, length + 1);
        return out;
    }
    // A path on no drive is the host's, whose levels '/' divides: cut at
    // backslashes alone, it would lose the end of a name, not whole levels.
    char separator = path[0] == '/' ? '/' : '\\';
    // C:\AAAA\BBBB\CCCC (17 characters) with limit 12 gives excess 5 and C:\...\BBBB\CCCC. The
    // marker's 4 characters come on top of limit, so out needs limit + 5 bytes.
    size_t excess = length - limit;
    size_t head = 0;
    while (head < limit && path[head] != separator) ++head;
    std::memcpy(out, path, head);
    size_t written = head;
    if (head + 4 < limit) {
        const char marker[] = {separator, '.', '.', '.'};
        std::memcpy(out + written, marker, 4);
        written += 4;
    }
    // The tail starts at a level boundary, so no level is shown in part.
    size_t from = head + excess < length ? head + excess : length;
    while (from < length && path[from] != separator) ++from;
    std::memcpy(out + written, path + from, length - from + 1);
    return out;
}

// C:\A\B calls makeDir with C:, C:\A, then C:\A\B, parents first. Results are ignored, so a level
// that already exists stops nothing; path must be writable.
void MakeDirectoryTree(PSZ path, MakeDirFn makeDir) {
    if (!std::strpbrk(path, "\\/")) return;
    for (PSZ p = path; *p; ++p) {
        if (!IsSeparator(*p)) continue;
        char separator = *p;
        *p = '\0';
        makeDir(path, nullptr);
        *p = separator;
    }
    size_t length = std::strlen(path);
    if (!IsSeparator(path[length - 1])) makeDir(path, nullptr);
}

BOOL NameStaysInside(PCSZ name) {
    bool letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
    if (IsSeparator(name[0]) || (letter && name[1] == ':')) return FALSE;
    for (PCSZ level = name; *level;) {
        size_t n = std::strcspn(level, "\\/");
        // Two dots count only as a whole level: A..B passes, A\..\B does not.
        if (n == 2 && level[0] == '.' && level[1] == '.') return FALSE;
        level += n;
        if (*level) ++level;
    }
    return TRUE;
}
