#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "crt.h"
#include "dos/dos_path.h"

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

char* crt_getcwd(char* buf, size_t size) {
    char host[4096];
    if (!buf || !getcwd(host, sizeof host)) return nullptr;
    std::string dos = platform::dos::dos_path_of(host);
    if (dos.size() >= size) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buf, dos.c_str(), dos.size() + 1);
    return buf;
}
