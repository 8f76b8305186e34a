/*
 * Compares only the first argument with two fixed options, and reads the executable's path from
 * /proc before falling back on argv0.
 */
#include "command_line.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

bool AnswerInfoOption(int argc, char** argv, PCSZ name, PCSZ helpText, PCSZ version) {
    if (argc < 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(helpText, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (Orvane) %s\n", name, version);
        return true;
    }
    return false;
}

bool OwnPath(PCSZ argv0, PSZ path, size_t size) {
    // readlink writes no terminator, so one byte is held back for it; size must be at least 1.
    ssize_t n = readlink("/proc/self/exe", path, size - 1);
    if (n > 0) {
        path[n] = '\0';
        return true;
    }
    std::snprintf(path, size, "%s", argv0 ? argv0 : "");
    return false;
}
