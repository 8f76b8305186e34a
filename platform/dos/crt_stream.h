// The stream behind CRT_FILE, for the calls that open files by descriptor.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include "crt.h"

inline constexpr size_t buffer_size = 64 * 1024;

// A new file written beside the name it is to take (crt_fcreate_below).
struct NewFile {
    int dir = -1;        // the directory both names are in
    std::string temp;    // the name it is written under
    std::string name;    // the name it takes once complete
    std::string shown;   // its host path, for messages
    dev_t dev = 0;       // the file created, so only it is ever removed
    ino_t ino = 0;
    ~NewFile();
};

struct CRT_FILE {
    int fd = -1;
    bool reading = false;
    bool text = false;
    bool eof = false;
    bool error = false;
    bool ended = false;  // a text stream met its Ctrl-Z: nothing after it is read
    std::unique_ptr<unsigned char[]> buf{new unsigned char[buffer_size]};
    size_t pos = 0;  // reading: the unread bytes are [pos, len)
    size_t len = 0;  // writing: [0, len) waits to be written
    size_t unstarted = 0;  // written bytes the device has not been asked to take yet
    std::shared_ptr<NewFile> placing;  // set while a new file waits for its name
};

// Takes `fd`.
CRT_FILE* make_stream(int fd, bool reading, bool text);

namespace platform::dos {
// Tests only: names below a directory are found as on a kernel without
// openat2, one level at a time with no link followed.
void resolve_without_openat2_for_tests(bool without);
}  // namespace platform::dos
