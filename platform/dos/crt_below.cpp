// Names below a directory held open: every level is opened from the one
// above by descriptor, with the kernel refusing any step out of the
// directory first opened (openat2 RESOLVE_BENEATH), or, on a kernel
// without openat2, one level at a time with no link followed at all.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "crt.h"
#include "dos/crt_stream.h"
#include "dos/dos_path.h"

struct CRT_DIR {
    int root = -1;          // the directory first opened, which nothing leaves
    std::string root_host;  // its host path
    std::string below;      // this one's levels below it, as found ("" for the root)
    int fd = -1;
};

struct CRT_NEWFILE {
    std::shared_ptr<NewFile> file;
};

namespace {

thread_local std::string failed_at;

// Fails with `error`, naming `path`.
template <typename T>
T fail(const std::string& path, int error, T result) {
    failed_at = path;
    errno = error;
    return result;
}

std::string joined(const std::string& a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return a;
    std::string out = a;
    if (out.back() != '/') out += '/';
    return out.append(b);
}

std::string host_of(const CRT_DIR* d, std::string_view more = {}) {
    return joined(joined(d->root_host, d->below), more);
}

std::vector<std::string_view> levels(std::string_view name) {
    std::vector<std::string_view> out;
    for (size_t at = 0; at <= name.size();) {
        size_t end = name.find_first_of("\\/", at);
        if (end == std::string_view::npos) end = name.size();
        if (end > at && name.substr(at, end - at) != ".") out.push_back(name.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::atomic<bool> openat2_missing{false};
std::atomic<bool> openat2_refused{false};

// Opens `below` (levels found so far) from the root, never leaving it.
int open_beneath(int root, const std::string& below, int flags, mode_t mode = 0) {
    if (below.empty() && (flags & O_DIRECTORY)) return fcntl(root, F_DUPFD_CLOEXEC, 0);
    if (!openat2_missing && !openat2_refused) {
        open_how how{};
        // openat2 refuses flags that mean nothing with O_PATH.
        how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC | ((flags & O_PATH) ? 0 : O_NOCTTY));
        how.mode = (flags & O_CREAT) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        long fd;
        do fd = syscall(SYS_openat2, root, below.c_str(), &how, sizeof how);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
        openat2_missing = true;
    }
    int at = fcntl(root, F_DUPFD_CLOEXEC, 0);
    std::vector<std::string_view> parts = levels(below);
    for (size_t i = 0; at >= 0 && i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        std::string part(parts[i]);
        int next = openat(at, part.c_str(), (last ? flags : O_RDONLY | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC, mode);
        int error = errno;
        struct stat st;
        // Where no link is followed, one is taken for one leading out.
        if (next < 0 && (error == ELOOP || error == ENOTDIR) && fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode))
            error = EXDEV;
        close(at);
        at = next;
        errno = error;
    }
    return at;
}

// The name of `name` in the directory `d`: the exact one when it is there,
// else the first that differs only in case, else `name` as written.
std::string found_name(const CRT_DIR* d, std::string_view name) {
    std::string n(name);
    struct stat st;
    if (fstatat(d->fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return n;
    // The cached listing only proposes a name; it is then used from the
    // descriptor like any other.
    auto match = platform::dos::match_name(host_of(d), name);
    return match && fstatat(d->fd, match->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? *match : n;
}

// Finds the levels of `name` below `d`, each by its case-blind match: the
// path below the root, and the last level alone.
bool find_below(CRT_DIR* d, std::string_view name, bool create, std::string& below, std::string& last) {
    std::vector<std::string_view> parts = levels(name);
    if (parts.empty()) return fail(host_of(d), ENOENT, false);
    for (std::string_view p : parts)
        if (p == "..") return fail(host_of(d, name), EXDEV, false);
    CRT_DIR at{d->root, d->root_host, d->below, fcntl(d->fd, F_DUPFD_CLOEXEC, 0)};
    if (at.fd < 0) return fail(host_of(d), errno, false);
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string level = found_name(&at, parts[i]);
        std::string path = joined(at.below, level);
        if (i + 1 == parts.size()) {
            close(at.fd);
            below = path;
            last = level;
            return true;
        }
        int next = open_beneath(at.root, path, O_RDONLY | O_DIRECTORY);
        if (next < 0 && errno == ENOENT && create && mkdirat(at.fd, level.c_str(), 0777) == 0)
            next = open_beneath(at.root, path, O_RDONLY | O_DIRECTORY);
        if (next < 0) {
            int error = errno;
            close(at.fd);
            return fail(joined(at.root_host, path), error, false);
        }
        close(at.fd);
        at.fd = next;
        at.below = path;
    }
    return false;
}

std::string random_suffix() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s(8, '0');
    for (char& c : s) c = digits[rng() % 36];
    return s;
}

// The directory of `below` and the new file's stream in it.
CRT_FILE* create_new(int root, const std::string& root_host, const std::string& below, const std::string& last,
                     mode_t mode) {
    std::string dir_below = below.substr(0, below.size() - last.size());
    if (!dir_below.empty() && dir_below.back() == '/') dir_below.pop_back();
    std::string shown = joined(root_host, below);
    int dir = open_beneath(root, dir_below, O_RDONLY | O_DIRECTORY);
    if (dir < 0) return fail(joined(root_host, dir_below), errno, nullptr);
    struct stat st;
    if (fstatat(dir, last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
        close(dir);
        return fail(shown, EISDIR, nullptr);
    }
    // Short enough beside any name the directory can hold.
    std::string stem = "." + last.substr(0, 200) + ".new-";
    for (int tries = 0;; ++tries) {
        std::string temp = stem + random_suffix();
        int fd = openat(dir, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (fd < 0 && errno == EEXIST && tries < 100) continue;
        if (fd < 0 || fstat(fd, &st) != 0) {
            int error = errno;
            if (fd >= 0) close(fd);
            close(dir);
            return fail(joined(root_host, joined(dir_below, temp)), error, nullptr);
        }
        CRT_FILE* f = make_stream(fd, false, false);
        auto n = std::make_shared<NewFile>();
        n->dir = dir;
        n->temp = temp;
        n->name = last;
        n->shown = shown;
        n->dev = st.st_dev;
        n->ino = st.st_ino;
        f->placing = std::move(n);
        return f;
    }
}

}  // namespace

namespace platform::dos {

void resolve_without_openat2_for_tests(bool without) { openat2_refused = without; }

}  // namespace platform::dos

NewFile::~NewFile() {
    if (dir >= 0) close(dir);
}

CRT_DIR* crt_opendir(const char* path) {
    auto host = path ? platform::dos::host_path(path) : std::nullopt;
    if (!host) return fail(path ? path : "", errno ? errno : ENOENT, nullptr);
    int fd = open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(*host, errno, nullptr);
    int root = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (root < 0) {
        int error = errno;
        close(fd);
        return fail(*host, error, nullptr);
    }
    return new CRT_DIR{root, *host, "", fd};
}

CRT_DIR* crt_opendir_below(CRT_DIR* d, const char* name, int create) {
    if (!d || !name) return fail("", EINVAL, nullptr);
    std::string below, last;
    if (!find_below(d, name, create, below, last)) return nullptr;
    int fd = open_beneath(d->root, below, O_RDONLY | O_DIRECTORY);
    if (fd < 0 && errno == ENOENT && create) {
        std::string parent = below.substr(0, below.size() - last.size());
        int up = open_beneath(d->root, parent.empty() ? "" : parent.substr(0, parent.size() - 1), O_RDONLY | O_DIRECTORY);
        if (up >= 0) {
            if (mkdirat(up, last.c_str(), 0777) == 0 || errno == EEXIST) fd = open_beneath(d->root, below, O_RDONLY | O_DIRECTORY);
            close(up);
        }
    }
    if (fd < 0) return fail(joined(d->root_host, below), errno, nullptr);
    int root = fcntl(d->root, F_DUPFD_CLOEXEC, 0);
    if (root < 0) {
        int error = errno;
        close(fd);
        return fail(joined(d->root_host, below), error, nullptr);
    }
    return new CRT_DIR{root, d->root_host, below, fd};
}

int crt_syncdir(CRT_DIR* d) {
    if (!d) return fail("", EINVAL, -1);
    return fsync(d->fd) == 0 ? 0 : fail(host_of(d), errno, -1);
}

void crt_closedir(CRT_DIR* d) {
    if (!d) return;
    close(d->fd);
    close(d->root);
    delete d;
}

std::string crt_dir_hostpath(CRT_DIR* d, const char* name) {
    if (!d) return "";
    return name ? host_of(d, name) : host_of(d);
}

std::string crt_failed_hostpath() { return failed_at; }

CRT_FILE* crt_fopen_below(CRT_DIR* d, const char* name, const char* mode) {
    if (!d || !name || !mode || (std::strcmp(mode, "r") != 0 && std::strcmp(mode, "rb") != 0))
        return fail("", EINVAL, nullptr);
    std::string below, last;
    if (!find_below(d, name, false, below, last)) return nullptr;
    std::string shown = joined(d->root_host, below);
    int fd = open_beneath(d->root, below, O_RDONLY | O_NONBLOCK);
    struct stat st;
    if (fd < 0) return fail(shown, errno, nullptr);
    int flags = fcntl(fd, F_GETFL);
    int refused = fstat(fd, &st) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? errno
                  : S_ISDIR(st.st_mode)                                                          ? EISDIR
                  : !S_ISREG(st.st_mode)                                                         ? EINVAL
                                                                                                 : 0;
    if (refused) {
        close(fd);
        return fail(shown, refused, nullptr);
    }
    return make_stream(fd, true, mode[1] != 'b');
}

int crt_fsame_below(CRT_DIR* d, const char* name, CRT_FILE* f) {
    struct stat x, y;
    if (!d || !name || !f || fstat(f->fd, &y) != 0) return -1;
    std::string below, last;
    if (!find_below(d, name, false, below, last)) return errno == ENOENT ? 0 : -1;
    std::string dir_below = below.substr(0, below.size() - last.size());
    if (!dir_below.empty()) dir_below.pop_back();
    int dir = open_beneath(d->root, dir_below, O_RDONLY | O_DIRECTORY);
    if (dir < 0) return errno == ENOENT ? 0 : -1;
    // Only looked at, so a link is followed wherever it leads.
    // A name that leads nowhere (a dangling link, a loop) is not the source.
    int got = fstatat(dir, last.c_str(), &x, 0);
    close(dir);
    return got == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

CRT_FILE* crt_fcreate_below(CRT_DIR* d, const char* name, CRT_FILE* like) {
    if (!d || !name) return fail("", EINVAL, nullptr);
    std::string below, last;
    if (!find_below(d, name, false, below, last)) return nullptr;
    mode_t mode = 0666;
    struct stat st;
    if (like && fstat(like->fd, &st) == 0) mode = (st.st_mode & 0777) | 0600;
    return create_new(d->root, d->root_host, below, last, mode);
}

int crt_freadback(CRT_FILE* f) {
    if (!f || crt_fflush(f) != 0) return CRT_EOF;
    // Only pages already on the device can be dropped: a caller that wants
    // the device's bytes syncs first.
    posix_fadvise(f->fd, 0, 0, POSIX_FADV_DONTNEED);
    if (lseek(f->fd, 0, SEEK_SET) != 0) {
        f->error = true;
        return CRT_EOF;
    }
    f->reading = true;
    f->text = false;
    f->eof = f->ended = false;
    f->pos = f->len = 0;
    return 0;
}

int crt_fplace(CRT_FILE* f) {
    if (!f || !f->placing) return fail("", EINVAL, -1);
    NewFile& n = *f->placing;
    if (crt_fflush(f) != 0) return fail(n.shown, errno, -1);
    struct stat st;
    // What is renamed must be the file written, not one put in its place.
    if (fstatat(n.dir, n.temp.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail(n.shown, errno, -1);
    if (st.st_dev != n.dev || st.st_ino != n.ino) return fail(n.shown, ESTALE, -1);
    // A directory made at the name since the file was begun is not replaced.
    if (fstatat(n.dir, n.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        return fail(n.shown, EISDIR, -1);
    if (renameat(n.dir, n.temp.c_str(), n.dir, n.name.c_str()) != 0) return fail(n.shown, errno, -1);
    f->placing.reset();
    return 0;
}

CRT_NEWFILE* crt_fnewfile(CRT_FILE* f) {
    if (!f || !f->placing) return nullptr;
    return new CRT_NEWFILE{f->placing};
}

int crt_newfile_remove(CRT_NEWFILE* n) {
    if (!n || !n->file) return 0;
    NewFile& f = *n->file;
    if (f.temp.empty()) return 0;
    struct stat st;
    // Whatever another program has put at that name since is not ours.
    if (fstatat(f.dir, f.temp.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : fail(f.shown, errno, -1);
    if (st.st_dev != f.dev || st.st_ino != f.ino) return 0;
    if (unlinkat(f.dir, f.temp.c_str(), 0) != 0 && errno != ENOENT) return fail(f.shown, errno, -1);
    return 0;
}

std::string crt_newfile_hostpath(CRT_NEWFILE* n) {
    if (!n || !n->file) return "";
    std::string dir = n->file->shown.substr(0, n->file->shown.rfind('/') + 1);
    return dir + n->file->temp;
}

void crt_newfile_free(CRT_NEWFILE* n) { delete n; }
