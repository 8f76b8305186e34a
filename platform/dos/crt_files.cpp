/*
 * The calls that take a DOS path turn it into a host path with host_path, then make a single
 * system call on it. Those that give a DOS path back build it with dos_path_of and hand it out
 * through copy_out, whole or not at all. The current directory belongs to the process, so
 * crt_chdir changes what relative paths mean in every thread.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "crt.h"
#include "core/clock.h"
#include "core/cp437.h"
#include "dos/dos_path.h"
#include "dos/drive_map.h"
#include "dos/fs_provider.h"

using platform::dos::host_path;

int crt_access(const char* path) {
    auto host = path ? host_path(path) : std::nullopt;
    struct stat st;
    return host && stat(host->c_str(), &st) == 0 ? 0 : -1;
}

int crt_remove(const char* path) {
    auto host = path ? host_path(path) : std::nullopt;
    return host && unlink(host->c_str()) == 0 ? 0 : -1;
}

int crt_mkdir(const char* path) {
    auto host = path ? host_path(path) : std::nullopt;
    return host && mkdir(host->c_str(), 0777) == 0 ? 0 : -1;
}

int crt_chdir(const char* path) {
    auto host = path ? host_path(path) : std::nullopt;
    return host && chdir(host->c_str()) == 0 ? 0 : -1;
}

namespace {

// The terminator needs a byte too: a path of 10 characters fits a buffer of 11 and fails with
// ERANGE in one of 10.
char* copy_out(const std::string& dos, char* buf, size_t size) {
    if (dos.size() >= size) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buf, dos.c_str(), dos.size() + 1);
    return buf;
}

}  // namespace

char* crt_getcwd(char* buf, size_t size) {
    char host[4096];
    if (!buf || !getcwd(host, sizeof host)) return nullptr;
    return copy_out(platform::dos::dos_path_of(host), buf, size);
}

char* crt_strupr(char* s) {
    for (char* p = s; *p; ++p) *p = platform::dos::fold(*p);
    return s;
}

char* crt_dospath(const char* host, char* buf, size_t size) {
    if (!host || !buf || host[0] != '/') return nullptr;
    // A mount the map has not met yet gets its letter first.
    platform::dos::drive_map()->refresh(platform::clock().now() + platform::dos::query_budget);
    return copy_out(platform::dos::dos_path_of(host), buf, size);
}

std::string crt_host_text(std::string_view cp437) { return platform::cp437_to_utf8(cp437); }
