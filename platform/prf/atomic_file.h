// The steps of replacing a file so that a crash at any moment leaves either
// the old file or the new one, never a mix, and of holding a lock beside it.
// Separate so that tests can stop between them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::prf {

// An exclusive flock on a file of its own, created if need be and left in
// place afterwards: removing it would let two writers lock different files.
class file_lock {
public:
    explicit file_lock(const std::string& path);
    ~file_lock();
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Writes `text` to a new file PATH.tmp.PID.N beside `path`, synced to disk,
// with the mode of the file it will replace. Returns its name.
std::optional<std::string> write_temp_file(const std::string& path, std::string_view text);

// Renames `temp` over `path` and syncs the directory; removes `temp` on failure.
bool replace_file(const std::string& temp, const std::string& path);

// Renames `path` to the first of PATH.bad, PATH.bad.1 ... that does not exist.
bool keep_aside(const std::string& path);

}  // namespace platform::prf
