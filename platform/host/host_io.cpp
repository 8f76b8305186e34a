/*
 * Reads whole files under a size limit, and writes them through a synced temporary file that is
 * renamed into place. A replacing write goes from write_target, which resolves links, to
 * write_temp_file and then replace_file; place_new_file is the last step when nothing may be
 * overwritten. Both last steps use up the temporary file, whether they succeed or fail. Cleanup
 * calls can change errno, so it is saved around them for the caller.
 */
#include "host/host_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace platform::host {
namespace {

// "a/b" gives "a", "/b" gives "/" and "b" gives ".", so the result can always be opened as a
// directory.
std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Without it the rename itself may not survive a power cut.
void sync_directory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Some file systems (older FUSE, NFS) cannot refuse to overwrite in one call;
// the callers' locks keep other writers out while we look first.
bool rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two errors mean the flag is not supported; any other, EEXIST included, is the
    // real answer.
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st;
    // lstat makes a dangling symbolic link count as something already there.
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

constexpr int aside_names = 1000;

// PATH.bad, then PATH.bad.1, PATH.bad.2 ...
std::string numbered_aside(const std::string& path, int n) {
    return path + ".bad" + (n ? "." + std::to_string(n) : "");
}

// Reads test the atomic flag first, so they take the mutex only while a fault is armed.
struct read_fault {
    std::atomic<bool> armed{false};
    std::mutex mutex;
    std::string path;
    read_step step = read_step::open;
    int error = 0;
};

read_fault& injected() {
    static read_fault fault;
    return fault;
}

int injected_error(const std::string& path, read_step step) {
    read_fault& f = injected();
    if (!f.armed.load(std::memory_order_acquire)) return 0;
    std::lock_guard lock(f.mutex);
    return f.path == path && f.step == step ? f.error : 0;
}

// The temporary file sits beside its target because rename cannot cross file systems. The process
// id and the counter keep processes and threads apart, and O_EXCL turns a leftover of the same
// name into EEXIST, which moves on to the next number.
std::optional<std::string> write_temp(const std::string& path, std::string_view text, std::optional<mode_t> mode) {
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST) return std::nullopt;
    }
    if (fd < 0) return std::nullopt;

    struct stat old;
    // With no regular file to copy from, the mode stays what the umask made of 0666.
    if (!mode && ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
    bool ok = write_all(fd, text);
    // fchmod is not subject to the umask, and it comes after the write because writing can clear
    // the set-id bits.
    if (ok && mode) ok = ::fchmod(fd, *mode) == 0;
    // The data must reach the disk before the rename, or a power cut could leave the new name on
    // an incomplete file.
    ok = ok && ::fsync(fd) == 0;
    int saved = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        errno = saved;
        return std::nullopt;
    }
    return temp;
}

}  // namespace

void fail_reads_for_tests(const std::string& path, read_step step, int error) {
    read_fault& f = injected();
    std::lock_guard lock(f.mutex);
    f.path = path;
    f.step = step;
    f.error = error;
    f.armed.store(!path.empty(), std::memory_order_release);
}

int open_nonblocking(const std::string& path, int flags, struct stat& st, mode_t mode) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    if (fd < 0) return -1;
    int now = ::fcntl(fd, F_GETFL);
    // fstat asks about the open descriptor and not the path, so st describes the very file the
    // caller will read.
    if (::fstat(fd, &st) != 0 || now < 0 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// The limit is checked against the reported size and again while reading, as the size may be out
// of date or reported as 0.
file_text read_file(const std::string& path, size_t limit) {
    file_text out;
    int fault = injected_error(path, read_step::open);
    struct stat st;
    int fd = fault ? -1 : open_nonblocking(path, O_RDONLY, st);
    if (fd < 0) {
        if (fault) errno = fault;
        out.error = errno;
        out.status = errno == ENOENT || errno == ENOTDIR ? read_status::missing : read_status::failed;
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.status = read_status::not_regular;
    } else if (static_cast<unsigned long long>(st.st_size) > limit) {
        out.status = read_status::too_large;
    } else {
        char chunk[8192];
        out.status = read_status::ok;
        fault = injected_error(path, read_step::read);
        for (;;) {
            ssize_t n = fault ? -1 : ::read(fd, chunk, sizeof chunk);
            if (fault) errno = fault;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out.error = errno;
                out.status = read_status::failed;
                break;
            }
            if (n == 0) break;
            // The file may grow while it is read.
            if (out.text.size() + static_cast<size_t>(n) > limit) {
                out.status = read_status::too_large;
                break;
            }
            out.text.append(chunk, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    // Text read before a failure is dropped, so a caller never gets part of a file.
    if (out.status != read_status::ok) out.text.clear();
    return out;
}

bool write_all(int fd, const void* data, size_t size) {
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A write that takes nothing is reported as a full disk; retrying it could loop for ever.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string write_target(const std::string& path) {
    std::string at = path;
    // The limit on hops ends a loop of links.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        // The spare byte shows truncation: a link of 5 bytes gets a buffer of 6, and a result of 6
        // means it grew since lstat. Some file systems report a size of 0, hence the 255.
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size()) return at;
        link.resize(static_cast<size_t>(n));
        // A relative link counts from the link's own directory: "c" found at /a/b leads to /a/c.
        at = link[0] == '/' ? link : directory_of(at) + "/" + link;
    }
    return at;
}

std::optional<std::string> write_temp_file(const std::string& path, std::string_view text) {
    return write_temp(path, text, std::nullopt);
}

std::optional<std::string> write_temp_file(const std::string& path, std::string_view text, mode_t mode) {
    return write_temp(path, text, mode);
}

bool replace_file(const std::string& temp, const std::string& path) {
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    sync_directory(directory_of(path));
    return true;
}

bool place_new_file(const std::string& temp, const std::string& path) {
    if (!rename_no_replace(temp, path)) {
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    sync_directory(directory_of(path));
    return true;
}

bool replace_file_atomically(const std::string& path, std::string_view text) {
    std::string target = write_target(path);
    std::optional<std::string> temp = write_temp_file(target, text);
    return temp && replace_file(*temp, target);
}

bool keep_aside(const std::string& path) {
    for (int n = 0; n < aside_names; ++n) {
        if (rename_no_replace(path, numbered_aside(path, n))) return true;
        // Only a taken name is worth another try; any other error would meet the next number too.
        if (errno != EEXIST) return false;
    }
    return false;
}

std::string aside_name(const std::string& path) {
    struct stat st;
    for (int n = 0; n < aside_names; ++n) {
        std::string name = numbered_aside(path, n);
        if (::lstat(name.c_str(), &st) != 0) return name;
    }
    return numbered_aside(path, aside_names);
}

void make_parent_directories(const std::string& file) {
    // Starting at 1 skips the root: for /a/b/c it makes /a, then /a/b. Errors are ignored, since
    // most often the directory exists.
    for (size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1))
        ::mkdir(file.substr(0, at).c_str(), 0755);
}

file_lock::file_lock(const std::string& path, mode how) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) return;
    int op = how == mode::wait ? LOCK_EX : LOCK_EX | LOCK_NB;
    // With try_once a lock held elsewhere ends here with EWOULDBLOCK, leaving held() false.
    while (::flock(fd_, op) != 0) {
        if (errno == EINTR) continue;
        int saved = errno;
        ::close(fd_);
        fd_ = -1;
        errno = saved;
        return;
    }
}

file_lock::~file_lock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform::host
