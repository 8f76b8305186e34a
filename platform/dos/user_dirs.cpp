#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "crt.h"
#include "dos/dos_path.h"
#include "host/user_dirs.h"

namespace {

// /usr (and /bin and /sbin, which are often the same) belongs to the
// package manager: a file a program left there would outlive the package
// that put the program there, so even root keeps none there.
bool SystemTree(const std::string& dir) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(dir.empty() ? "." : dir, ec);
    if (ec) return false;
    std::string text = real.string();
    for (std::string top : {"/usr", "/bin", "/sbin"})
        if (text == top || text.starts_with(top + "/")) return true;
    return false;
}

}  // namespace

int crt_dir_writable(const char* path) {
    if (!path) return 0;
    std::optional<std::string> host = platform::dos::host_path(path);
    if (!host) return 0;
    if (SystemTree(*host)) return 0;
    return ::access(host->empty() ? "." : host->c_str(), W_OK | X_OK) == 0;
}

int crt_user_settings_dir(char* buf, size_t size) {
    std::string dir = platform::host::config_home() + "/orvane";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || dir.size() + 1 > size) return 0;
    std::memcpy(buf, dir.c_str(), dir.size() + 1);
    return 1;
}
