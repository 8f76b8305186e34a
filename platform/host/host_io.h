// The platform's one way to the host's files: reading a whole file safely,
// writing all of a buffer, replacing a file atomically, and locks beside
// files. Every service that touches a file of its own (profiles, the drive
// map, desktop entries, the C-runtime streams) goes through here, so the
// rules below hold everywhere.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::host {

enum class read_status {
    ok,
    missing,      // no such file, or a directory on the way is missing
    not_regular,  // a directory, FIFO, device or socket
    too_large,    // over the caller's limit
    failed,       // any other error (permission, I/O, no descriptors left); `error` says which
};

struct file_text {
    read_status status = read_status::failed;
    std::string text;
    int error = 0;  // errno when status is failed
};

// Reads a regular file of at most `limit` bytes. The open never blocks, so
// a FIFO named like the file cannot hang the caller, and a device such as
// /dev/zero is refused before anything is read.
file_text read_file(const std::string& path, size_t limit);

// Tests only: until cleared (an empty path), read_file of `path` fails as
// if its open or its first read had set `error` (not EINTR), since errors
// such as EIO or, for root, EACCES cannot be brought about on demand.
enum class read_step { open, read };
void fail_reads_for_tests(const std::string& path, read_step step = read_step::open, int error = 0);

// Opens `path` with `flags` (close-on-exec, never as the controlling
// terminal) without waiting: a FIFO with no other end or a device opens at
// once, for the caller to refuse by what `st` says it is. The descriptor is
// blocking again when it is returned. -1 with errno on failure.
int open_nonblocking(const std::string& path, int flags, struct stat& st, mode_t mode = 0666);

// Writes every byte, retrying after signals and short writes.
bool write_all(int fd, const void* data, size_t size);
inline bool write_all(int fd, std::string_view text) { return write_all(fd, text.data(), text.size()); }

// The file that writing `path` should replace: `path` itself, or what a
// symbolic link there points to (followed link by link), so a link keeps
// being a link.
std::string write_target(const std::string& path);

// Writes `text` to a new file PATH.tmp.PID.N beside `path`, synced to disk,
// with the mode of the file it will replace. Returns its name.
std::optional<std::string> write_temp_file(const std::string& path, std::string_view text);
// The same with the mode given, whatever the umask.
std::optional<std::string> write_temp_file(const std::string& path, std::string_view text, mode_t mode);

// Renames `temp` over `path` and syncs the directory; removes `temp` on failure.
bool replace_file(const std::string& temp, const std::string& path);

// Renames `temp` to `path` only when nothing is there (else errno EEXIST),
// and syncs the directory; removes `temp` on failure.
bool place_new_file(const std::string& temp, const std::string& path);

// Both steps: afterwards `path` (or its link's target) holds either its old
// text or `text`, never a mix, whatever happens meanwhile.
bool replace_file_atomically(const std::string& path, std::string_view text);

// Renames `path` to the first of PATH.bad, PATH.bad.1 ... that does not exist.
bool keep_aside(const std::string& path);
// The name keep_aside would give `path` now; under the caller's lock, the
// one it will give.
std::string aside_name(const std::string& path);

// Creates the directories above `file` that are missing (mode 0755).
void make_parent_directories(const std::string& file);

// An exclusive flock on a file of its own, created if need be and left in
// place afterwards: removing it would let two writers lock different files.
class file_lock {
public:
    enum class mode { wait, try_once };
    explicit file_lock(const std::string& path, mode how = mode::wait);
    ~file_lock();
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;
    bool held() const { return fd_ >= 0; }
    // The lock file's descriptor while held, for callers that lock the file
    // they read and write.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace platform::host
