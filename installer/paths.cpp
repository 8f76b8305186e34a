#include "paths.h"

#include <cstring>

PSZ ReplaceExtension(PSZ path, PCSZ extension) {
    PSZ name = path;
    for (PSZ p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    if (PSZ dot = std::strchr(name, '.')) *dot = '\0';
    std::strcat(path, extension);
    return path;
}

PSZ ShortenPathForDisplay(PSZ out, PCSZ path, ULONG limit) {
    size_t length = std::strlen(path);
    if (length <= limit) {
        std::memcpy(out, path, length + 1);
        return out;
    }
    size_t excess = length - limit;
    size_t head = 0;
    while (head < limit && path[head] != '\\') ++head;
    std::memcpy(out, path, head);
    size_t written = head;
    if (head + 4 < limit) {
        std::memcpy(out + written, "\\...", 4);
        written += 4;
    }
    // The tail starts at a level boundary, so no level is shown in part.
    size_t from = head + excess < length ? head + excess : length;
    while (from < length && path[from] != '\\') ++from;
    std::memcpy(out + written, path + from, length - from + 1);
    return out;
}

void MakeDirectoryTree(PSZ path, MakeDirFn makeDir) {
    if (!std::strchr(path, '\\')) return;
    for (PSZ p = path; *p; ++p) {
        if (*p != '\\') continue;
        *p = '\0';
        makeDir(path, nullptr);
        *p = '\\';
    }
    size_t length = std::strlen(path);
    if (path[length - 1] != '\\') makeDir(path, nullptr);
}
