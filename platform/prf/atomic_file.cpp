/*
 * Replaces a file by building the new contents in a temporary file next to it, flushing that to
 * disk and renaming it into place. A writer holds file_lock throughout, calls write_temp_file, and
 * hands the name it returns to replace_file. keep_aside, when the old contents must be preserved,
 * belongs between those two steps.
 */
#include "prf/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::prf {
namespace {

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int fd, std::string_view text) {
    // write may accept only part of the text, so the loop drops what was taken and sends the rest.
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Without it the rename itself may not survive a power cut.
void sync_directory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Some file systems (older FUSE, NFS) cannot refuse to overwrite in one call;
// the profile's lock keeps other writers out while we look first.
bool rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st;
    // lstat, not stat, so that a dangling symbolic link counts as an existing name.
    if (::lstat(to.c_str(), &st) == 0) {
        // The same errno as renameat2 gives for a taken name; keep_aside relies on it to try the
        // next number.
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

file_lock::file_lock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

file_lock::~file_lock() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> write_temp_file(const std::string& path, std::string_view text) {
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        // The process id separates processes and the shared counter separates threads and calls.
        temp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST) return std::nullopt;
    }
    if (fd < 0) return std::nullopt;

    struct stat old;
    bool ok = write_all(fd, text);
    // The umask may have trimmed the mode given to open, so the old file's permission bits are set
    // explicitly. With no old file, the mode from open stands.
    if (ok && ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    // The data must reach the disk before the rename does, or a crash could leave the new name on
    // incomplete contents.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even after an earlier failure.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    return temp;
}

bool replace_file(const std::string& temp, const std::string& path) {
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    sync_directory(directory_of(path));
    return true;
}

bool keep_aside(const std::string& path) {
    for (int n = 0; n < 1000; ++n) {
        // Gives .bad for 0, .bad.1 for 1, and so on up to .bad.999.
        std::string name = path + ".bad" + (n ? "." + std::to_string(n) : "");
        if (rename_no_replace(path, name)) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace platform::prf
