/*
 * Buffered streams over a file descriptor, each going one way at a time. A reader refills buf when
 * it runs dry and hands out [pos, len); a writer gathers [0, len) until the buffer must make room,
 * is flushed or is closed. The reading flag decides what buf, pos and len mean, so it is tested
 * before the buffer is touched. Failures set f->error, which stays set, so crt_fclose can still
 * report a loss from an earlier write.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "crt.h"
#include "dos/crt_stream.h"
#include "dos/dos_path.h"
#include "host/host_io.h"

namespace {

constexpr size_t writeback_step = 8 << 20;
constexpr unsigned char ctrl_z = 0x1A;

}  // namespace

namespace {

ssize_t read_some(int fd, void* to, size_t n) {
    ssize_t got;
    do got = read(fd, to, n);
    while (got < 0 && errno == EINTR);
    return got;
}

// Call it only with the buffer used up, since whatever was unread is dropped. End of file and
// failure both give false; the eof and error flags tell them apart.
bool fill(CRT_FILE* f) {
    f->pos = f->len = 0;
    ssize_t got = read_some(f->fd, f->buf.get(), buffer_size);
    if (got < 0) f->error = true;
    if (got == 0) f->eof = true;
    if (got <= 0) return false;
    f->len = static_cast<size_t>(got);
    return true;
}

// Every carriage return is dropped, not just one before a line feed. Ctrl-Z ends the text for
// good: ended is tested before the buffer, so bytes already read in behind it stay hidden. The
// bytes A, CR, LF, 0x1A, B come out as A, LF and then CRT_EOF on this and later calls.
int next_text_byte(CRT_FILE* f) {
    for (;;) {
        if (f->ended) {
            f->eof = true;
            return CRT_EOF;
        }
        if (f->pos == f->len && !fill(f)) return CRT_EOF;
        unsigned char c = f->buf[f->pos++];
        if (c == '\r') continue;
        if (c == ctrl_z) {
            f->ended = true;
            continue;
        }
        return c;
    }
}

// A large file is handed to the device as it is written, so the fsync that
// ends a copy waits for the last few megabytes instead of all of them: the
// kernel itself would start only once a tenth of memory is dirty. A hint;
// what cannot take it (a pipe, some file systems) goes on as before.
void wrote(CRT_FILE* f, size_t bytes) {
    f->unstarted += bytes;
    if (f->unstarted < writeback_step) return;
    // The position after the write marks the end of the unstarted bytes: at 20 MiB with 8 MiB
    // unstarted, the range is 12 to 20 MiB. On a pipe lseek gives -1, which fails the test below,
    // and only the counter is reset.
    off_t end = lseek(f->fd, 0, SEEK_CUR);
    if (end >= static_cast<off_t>(f->unstarted))
        sync_file_range(f->fd, end - static_cast<off_t>(f->unstarted), static_cast<off_t>(f->unstarted),
                        SYNC_FILE_RANGE_WRITE);
    f->unstarted = 0;
}

bool flush_buffer(CRT_FILE* f) {
    if (f->reading || f->len == 0) return true;
    bool ok = platform::host::write_all(f->fd, f->buf.get(), f->len);
    if (ok) wrote(f, f->len);
    // The buffer is emptied even when the write failed, so the same bytes are not sent twice; the
    // loss is kept in f->error.
    f->len = 0;
    if (!ok) f->error = true;
    return ok;
}

// Text handling exists for reading alone, and is the default there: "r" and "rt" are text, "rb" is
// not, while "w", "wt" and "wb" all write bytes as given.
bool parse_mode(std::string_view mode, int& flags, bool& reading, bool& text) {
    if (mode.empty() || mode.size() > 2 || (mode.size() == 2 && mode[1] != 'b' && mode[1] != 't')) return false;
    bool binary = mode.size() == 2 && mode[1] == 'b';
    switch (mode[0]) {
    case 'r': flags = O_RDONLY; break;
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: return false;
    }
    reading = mode[0] == 'r';
    text = reading && !binary;
    return true;
}

CRT_FILE* open_stream(const char* path, int flags, bool reading, bool text, mode_t create = 0666) {
    auto host = platform::dos::host_path(path);
    if (!host) return nullptr;
    struct stat st;
    int fd = platform::host::open_nonblocking(*host, flags, st, create);
    if (fd < 0) return nullptr;
    // Reading demands a regular file, but a writer may go to a device or a pipe. Directories are
    // refused both ways.
    int refused = S_ISDIR(st.st_mode) ? EISDIR : reading && !S_ISREG(st.st_mode) ? EINVAL : 0;
    if (refused) {
        close(fd);
        errno = refused;
        return nullptr;
    }
    return make_stream(fd, reading, text);
}

}  // namespace

CRT_FILE* make_stream(int fd, bool reading, bool text) {
    auto* f = new CRT_FILE;
    f->fd = fd;
    f->reading = reading;
    f->text = text;
    return f;
}

CRT_FILE* crt_fopen(const char* path, const char* mode) {
    int flags = 0;
    bool reading = false, text = false;
    if (!path || !mode || !parse_mode(mode, flags, reading, text)) {
        errno = EINVAL;
        return nullptr;
    }
    return open_stream(path, flags, reading, text);
}

CRT_FILE* crt_fopen_untruncated(const char* path, CRT_FILE* like) {
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    mode_t create = 0666;
    struct stat st;
    // The new file gets the permissions of the one it is modelled on, with read and write for the
    // owner added so that it can be written again: 0444 becomes 0644.
    if (like && fstat(like->fd, &st) == 0) create = (st.st_mode & 0777) | 0600;
    return open_stream(path, O_WRONLY | O_CREAT, false, false, create);
}

int crt_fsame(CRT_FILE* a, CRT_FILE* b) {
    struct stat x, y;
    if (!a || !b || fstat(a->fd, &x) != 0 || fstat(b->fd, &y) != 0) return -1;
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

long long crt_filelength(CRT_FILE* f) {
    struct stat st;
    if (!f || fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

int crt_ftruncate(CRT_FILE* f, long size) {
    struct stat st;
    // Waiting bytes go out first; flushed after the cut, they could make the file longer again.
    if (!flush_buffer(f) || fstat(f->fd, &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) return 0;
    return ftruncate(f->fd, size) == 0 ? 0 : -1;
}

int crt_fgetc(CRT_FILE* f) {
    if (!f->reading) {
        f->error = true;
        return CRT_EOF;
    }
    if (f->text) return next_text_byte(f);
    if (f->pos == f->len && !fill(f)) return CRT_EOF;
    return f->buf[f->pos++];
}

int crt_fputc(int c, CRT_FILE* f) {
    if (f->reading || (f->len == buffer_size && !flush_buffer(f))) {
        f->error = true;
        return CRT_EOF;
    }
    f->buf[f->len++] = static_cast<unsigned char>(c);
    return static_cast<unsigned char>(c);
}

size_t crt_fread(void* to, size_t bytes, CRT_FILE* f) {
    if (!f->reading) {
        f->error = true;
        return 0;
    }
    auto* out = static_cast<unsigned char*>(to);
    size_t done = 0;
    if (f->text) {
        for (int c; done < bytes && (c = next_text_byte(f)) != CRT_EOF;) out[done++] = static_cast<unsigned char>(c);
        return done;
    }
    // Buffered bytes come first to keep the file's order. After that, while at least a full buffer
    // is still wanted, reads go straight to the caller, and a smaller rest goes through buf. With
    // 1000 bytes buffered and 200000 wanted, 1000 are copied and 199000 asked for directly; if
    // that read brings 150000, the last 49000 go through fill.
    size_t buffered = std::min(bytes, f->len - f->pos);
    std::memcpy(out, f->buf.get() + f->pos, buffered);
    f->pos += buffered;
    done = buffered;
    while (done < bytes) {
        if (bytes - done >= buffer_size) {
            ssize_t got = read_some(f->fd, out + done, bytes - done);
            if (got < 0) f->error = true;
            if (got == 0) f->eof = true;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
            continue;
        }
        if (!fill(f)) break;
        size_t take = std::min(bytes - done, f->len);
        std::memcpy(out + done, f->buf.get(), take);
        f->pos = take;
        done += take;
    }
    return done;
}

size_t crt_fwrite(const void* from, size_t bytes, CRT_FILE* f) {
    if (f->reading) {
        f->error = true;
        return 0;
    }
    auto* in = static_cast<const unsigned char*>(from);
    // Older bytes must reach the file before these do. With 60000 waiting, 5536 more just fill the
    // buffer and stay there, while 6000 more flush it first. A block of a full buffer or more then
    // skips the copy.
    if (f->len + bytes > buffer_size && !flush_buffer(f)) return 0;
    if (bytes >= buffer_size) {
        if (platform::host::write_all(f->fd, in, bytes)) {
            wrote(f, bytes);
            return bytes;
        }
        f->error = true;
        return 0;
    }
    std::memcpy(f->buf.get() + f->len, in, bytes);
    f->len += bytes;
    return bytes;
}

int crt_feof(CRT_FILE* f) { return f->eof; }

int crt_ferror(CRT_FILE* f) { return f->error; }

int crt_fflush(CRT_FILE* f) { return flush_buffer(f) ? 0 : CRT_EOF; }

int crt_fsync(CRT_FILE* f) {
    if (!flush_buffer(f)) return CRT_EOF;
    if (fsync(f->fd) == 0) return 0;
    f->error = true;
    return CRT_EOF;
}

int crt_fclose(CRT_FILE* f) {
    if (!f) return CRT_EOF;
    // Bytes a writer lost earlier are as lost as those that fail now.
    bool ok = flush_buffer(f) && (f->reading || !f->error);
    // The descriptor is closed and the stream freed whatever the result, so f must not be used
    // again even after CRT_EOF.
    ok = close(f->fd) == 0 && ok;
    delete f;
    return ok ? 0 : CRT_EOF;
}
