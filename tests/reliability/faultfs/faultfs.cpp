// faultfs: a file system for tests that passes every call through to a
// backing directory, except where it has been told to fail. Any operation
// can be made to hang until released, answer slowly, or fail with an error,
// for every path or one, from a byte offset on, for a number of calls.
//
//   faultfs BACKING MOUNTPOINT CONTROL_SOCKET [--subtype NAME] [--fsname NAME]
//
// The control socket (a Unix stream socket, outside the mount so that a
// hung mount cannot hold up its own control) takes one command a line and
// answers one line:
//
//   set OP ok | hang | slow MS | ERRNO  [path=/NAME] [after=BYTES] [times=N]
//                     (a NAME ending in * is every name that begins so)
//   release           let every held call go on as if nothing had happened
//                     (a held call whose caller is interrupted or killed
//                     answers EINTR at once)
//   heal              every OP back to ok, and release
//   held              how many calls are held now
//   count OP          how many calls of OP have come in
//   wait-held N [MS]  answers once N calls are held ("ok"), or "timeout"
//
// OP is getattr, statfs, open, create, read, write, fsync, flush, readdir,
// mkdir, unlink, rmdir, rename, truncate, chmod or utimens; ERRNO is eio,
// enospc, erofs, eacces, enoent or enotconn. With after=, a read or write
// runs normally up to that offset and meets the fault beyond it (a short
// count first, as a device that fills up or goes away gives). The socket
// appears once the file system is mounted.
#define FUSE_USE_VERSION 314
#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

struct Rule {
    enum Mode { ok, hang, slow, fail } mode = ok;
    int error = 0;
    long ms = 0;
    long long after = -1;
    std::string path;  // empty: every path
    long times = -1;   // -1: for ever
};

struct Faults {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, Rule> rules;
    std::map<std::string, long long> counts;
    int held = 0;
    unsigned long releases = 0;
};

Faults faults;
std::string backing;

const char* const operations[] = {"getattr", "statfs", "open",  "create", "read",     "write", "fsync",  "flush",
                                  "readdir", "mkdir",  "unlink", "rmdir", "rename", "truncate", "chmod", "utimens"};

const std::map<std::string, int> errors = {{"eio", EIO},       {"enospc", ENOSPC}, {"erofs", EROFS},
                                           {"eacces", EACCES}, {"enoent", ENOENT}, {"enotconn", ENOTCONN}};

// 0 to carry the call out (with `size` perhaps cut short at the rule's
// offset), or the negative error to answer. Blocks for hang and slow.
bool Matches(const std::string& rule, std::string_view path) {
    if (rule.empty()) return true;
    if (rule.back() == '*') return path.starts_with(std::string_view(rule).substr(0, rule.size() - 1));
    return rule == path;
}

int Fault(const char* op, const char* path, off_t offset = 0, size_t* size = nullptr) {
    std::unique_lock lock(faults.mutex);
    ++faults.counts[op];
    auto it = faults.rules.find(op);
    if (it == faults.rules.end()) return 0;
    Rule& r = it->second;
    if (r.mode == Rule::ok || !Matches(r.path, path)) return 0;
    if (r.after >= 0 && size) {
        if (offset + static_cast<long long>(*size) <= r.after) return 0;
        if (offset < r.after) {
            *size = static_cast<size_t>(r.after - offset);
            return 0;
        }
    }
    Rule now = r;
    if (r.times > 0 && --r.times == 0) r.mode = Rule::ok;
    switch (now.mode) {
    case Rule::hang: {
        // As a network file system mounted "intr": a caller that is
        // interrupted or killed gets EINTR, so a dying process is not held
        // in the kernel until the mount answers.
        unsigned long generation = faults.releases;
        ++faults.held;
        faults.changed.notify_all();
        bool interrupted = false;
        while (faults.releases == generation && !(interrupted = fuse_interrupted()))
            faults.changed.wait_for(lock, std::chrono::milliseconds(10));
        --faults.held;
        return interrupted ? -EINTR : 0;
    }
    case Rule::slow:
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(now.ms));
        return 0;
    case Rule::fail: return -now.error;
    case Rule::ok: return 0;
    }
    return 0;
}

std::string Real(const char* path) { return backing + path; }

int Errno(int rc) { return rc < 0 ? -errno : rc; }

void* Init(fuse_conn_info*, fuse_config* cfg) {
    // Every call reaches us: nothing cached in the kernel would see a fault.
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->direct_io = 1;
    cfg->use_ino = 1;
    // A file removed while it is open is removed, not renamed to a hidden
    // name until it is closed: its reads and writes go through the
    // descriptor we hold, and a rule set on unlink meets every removal.
    cfg->hard_remove = 1;
    return nullptr;
}

int Getattr(const char* path, struct stat* st, fuse_file_info* fi) {
    if (int rc = Fault("getattr", path)) return rc;
    return Errno(fi ? fstat(static_cast<int>(fi->fh), st) : lstat(Real(path).c_str(), st));
}

int Statfs(const char* path, struct statvfs* st) {
    if (int rc = Fault("statfs", path)) return rc;
    return Errno(statvfs(Real(path).c_str(), st));
}

int Readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    if (int rc = Fault("readdir", path)) return rc;
    DIR* d = opendir(Real(path).c_str());
    if (!d) return -errno;
    while (dirent* e = readdir(d)) fill(buf, e->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    closedir(d);
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    if (int rc = Fault("open", path)) return rc;
    int fd = open(Real(path).c_str(), fi->flags);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
    if (int rc = Fault("create", path)) return rc;
    int fd = open(Real(path).c_str(), fi->flags, mode);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Read(const char* path, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    if (int rc = Fault("read", path, offset, &size)) return rc;
    return static_cast<int>(Errno(static_cast<int>(pread(static_cast<int>(fi->fh), buf, size, offset))));
}

int Write(const char* path, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    if (int rc = Fault("write", path, offset, &size)) return rc;
    return static_cast<int>(Errno(static_cast<int>(pwrite(static_cast<int>(fi->fh), buf, size, offset))));
}

int Fsync(const char* path, int, fuse_file_info* fi) {
    if (int rc = Fault("fsync", path)) return rc;
    return Errno(fsync(static_cast<int>(fi->fh)));
}

int Flush(const char* path, fuse_file_info*) { return Fault("flush", path); }

int ReleaseFile(const char*, fuse_file_info* fi) {
    close(static_cast<int>(fi->fh));
    return 0;
}

int Mkdir(const char* path, mode_t mode) {
    if (int rc = Fault("mkdir", path)) return rc;
    return Errno(mkdir(Real(path).c_str(), mode));
}

int Unlink(const char* path) {
    if (int rc = Fault("unlink", path)) return rc;
    return Errno(unlink(Real(path).c_str()));
}

int Rmdir(const char* path) {
    if (int rc = Fault("rmdir", path)) return rc;
    return Errno(rmdir(Real(path).c_str()));
}

int Rename(const char* from, const char* to, unsigned int flags) {
    if (int rc = Fault("rename", from)) return rc;
    if (flags) return -EINVAL;
    return Errno(rename(Real(from).c_str(), Real(to).c_str()));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
    if (int rc = Fault("truncate", path)) return rc;
    return Errno(fi ? ftruncate(static_cast<int>(fi->fh), size) : truncate(Real(path).c_str(), size));
}

int Chmod(const char* path, mode_t mode, fuse_file_info*) {
    if (int rc = Fault("chmod", path)) return rc;
    return Errno(chmod(Real(path).c_str(), mode));
}

int Utimens(const char* path, const timespec tv[2], fuse_file_info*) {
    if (int rc = Fault("utimens", path)) return rc;
    return Errno(utimensat(AT_FDCWD, Real(path).c_str(), tv, AT_SYMLINK_NOFOLLOW));
}

// ---- the control socket --------------------------------------------------

std::string SetRule(std::istringstream& in) {
    std::string op, mode;
    in >> op >> mode;
    bool known = false;
    for (const char* o : operations) known |= op == o;
    if (!known) return "unknown operation " + op;
    Rule r;
    if (mode == "hang") {
        r.mode = Rule::hang;
    } else if (mode == "slow") {
        r.mode = Rule::slow;
        if (!(in >> r.ms)) return "slow needs milliseconds";
    } else if (auto e = errors.find(mode); e != errors.end()) {
        r.mode = Rule::fail;
        r.error = e->second;
    } else if (mode != "ok") {
        return "unknown mode " + mode;
    }
    for (std::string opt; in >> opt;) {
        if (opt.starts_with("path="))
            r.path = opt.substr(5);
        else if (opt.starts_with("after="))
            r.after = std::stoll(opt.substr(6));
        else if (opt.starts_with("times="))
            r.times = std::stol(opt.substr(6));
        else
            return "unknown option " + opt;
    }
    std::lock_guard lock(faults.mutex);
    faults.rules[op] = r;
    return "ok";
}

void ReleaseHeld() {
    ++faults.releases;
    faults.changed.notify_all();
}

std::string Answer(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "set") return SetRule(in);
    std::unique_lock lock(faults.mutex);
    if (command == "release") {
        ReleaseHeld();
        return "ok";
    }
    if (command == "heal") {
        faults.rules.clear();
        ReleaseHeld();
        return "ok";
    }
    if (command == "held") return std::to_string(faults.held);
    if (command == "count") {
        std::string op;
        in >> op;
        return std::to_string(faults.counts[op]);
    }
    if (command == "wait-held") {
        int n = 1;
        long ms = 10000;
        in >> n >> ms;
        bool reached = faults.changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return faults.held >= n; });
        return reached ? "ok" : "timeout";
    }
    return "unknown command " + command;
}

// Every byte, however a signal or a full buffer splits the write; a test
// gone away is an error here, not a SIGPIPE.
bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void Serve(int client) {
    std::string pending;
    char buf[512];
    for (;;) {
        ssize_t got = read(client, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(buf, static_cast<size_t>(got));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            std::string reply = Answer(pending.substr(0, nl)) + "\n";
            pending.erase(0, nl + 1);
            if (!SendAll(client, reply)) {
                close(client);
                return;
            }
        }
    }
    close(client);
}

// Bound under another name and moved into place once it listens: a test
// that sees the socket can connect to it at once.
int Listen(const std::string& path) {
    std::string bound = path + ".new";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (bound.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, bound.c_str(), bound.size() + 1);
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    unlink(bound.c_str());
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(s, 16) != 0 ||
        rename(bound.c_str(), path.c_str()) != 0)
        return -1;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: faultfs BACKING MOUNTPOINT CONTROL_SOCKET [--subtype NAME] [--fsname NAME]\n");
        return 2;
    }
    backing = argv[1];
    std::string subtype = "faultfs", fsname = "faultfs";
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--subtype") == 0) subtype = argv[i + 1];
        if (std::strcmp(argv[i], "--fsname") == 0) fsname = argv[i + 1];
    }
    // auto_unmount: should this process die, the mount goes with it.
    std::string options = "fsname=" + fsname + ",subtype=" + subtype + ",auto_unmount";
    char* fuse_argv[] = {argv[0], const_cast<char*>("-o"), options.data(), nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, fuse_argv);

    fuse_operations ops{};
    ops.init = Init;
    ops.getattr = Getattr;
    ops.statfs = Statfs;
    ops.readdir = Readdir;
    ops.open = Open;
    ops.create = Create;
    ops.read = Read;
    ops.write = Write;
    ops.fsync = Fsync;
    ops.flush = Flush;
    ops.release = ReleaseFile;
    ops.mkdir = Mkdir;
    ops.unlink = Unlink;
    ops.rmdir = Rmdir;
    ops.rename = Rename;
    ops.truncate = Truncate;
    ops.chmod = Chmod;
    ops.utimens = Utimens;

    fuse* f = fuse_new(&args, &ops, sizeof ops, nullptr);
    if (!f || fuse_mount(f, argv[2]) != 0) return 1;
    fuse_set_signal_handlers(fuse_get_session(f));
    int control = Listen(argv[3]);
    if (control < 0) {
        std::perror("faultfs: control socket");
        fuse_unmount(f);
        return 1;
    }
    std::thread([control] {
        for (;;) {
            int c = accept4(control, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0)
                std::thread(Serve, c).detach();
            // A signal (libfuse's handlers do not restart calls), or a test
            // that gave up before it was taken: the socket serves on.
            else if (errno != EINTR && errno != ECONNABORTED)
                break;
        }
    }).detach();

    fuse_loop_config* loop = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(loop, 64);
    int rc = fuse_loop_mt(f, loop);
    {
        // Held calls answer before the loop's threads are taken down.
        std::lock_guard lock(faults.mutex);
        faults.rules.clear();
        ReleaseHeld();
    }
    fuse_loop_cfg_destroy(loop);
    fuse_remove_signal_handlers(fuse_get_session(f));
    fuse_unmount(f);
    fuse_destroy(f);
    unlink(argv[3]);
    return rc == 0 ? 0 : 1;
}
