#include "verified_copy.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "copy_posts.h"
#include "crc16.h"
#include "crt.h"
#include "install_messages.h"
#include "install_state.h"
#include "unfinished_copy.h"

namespace {

// Large blocks straight through the streams: a byte at a time costs ten
// times the copy itself.
constexpr size_t blockSize = 256 * 1024;
constexpr ULONG reportStep = 1024;

struct Progress {
    HWND hwnd;
    size_t unreported = 0;

    void Add(size_t bytes) {
        if (!hwnd) return;
        for (unreported += bytes; unreported >= reportStep; unreported -= reportStep)
            PostUntilTaken(hwnd, UM_BYTESCOPIED, MPFROMLONG(reportStep));
    }
    void Finish() {
        if (hwnd) PostUntilTaken(hwnd, UM_BYTESCOPIED, MPFROMLONG(unreported));
    }
};

using Block = std::unique_ptr<unsigned char[]>;

// Feeds every byte of the stream to `use`; false on a read error.
template <typename Use>
bool ReadAll(CRT_FILE* in, const Block& block, Use use) {
    for (;;) {
        size_t n = crt_fread(block.get(), blockSize, in);
        if (crt_ferror(in)) return false;
        if (n == 0) return true;
        if (!use(n)) return false;
    }
}

BOOL CountOnly(CRT_FILE* in, Progress& progress, const Block& block) {
    bool ok = ReadAll(in, block, [&](size_t n) {
        progress.Add(n);
        return true;
    });
    if (ok) progress.Finish();
    return ok;
}

// The CRC of the new file as the device now gives it back.
bool CheckValue(CRT_FILE* file, const Block& block, USHORT& value) {
    if (crt_freadback(file) != 0) return false;
    CrcReset();
    bool ok = ReadAll(file, block, [&](size_t n) {
        CrcAddBlock(block.get(), n);
        return true;
    });
    value = CrcFinish();
    return ok;
}

void Tell(CopyFailure* why, std::string path, std::string reason) {
    if (why) *why = {std::move(path), std::move(reason)};
}

BOOL Fail(CRT_FILE* out, CopyFailure* why, std::string path, std::string reason) {
    if (out) crt_fclose(out);
    DiscardUnfinishedCopy();
    Tell(why, std::move(path), std::move(reason));
    return FALSE;
}

BOOL Cancelled(CRT_FILE* out, CopyFailure* why) {
    Fail(out, why, "", "");
    if (why) why->cancelled = true;
    return FALSE;
}

// Splits a path at its last separator, the directory opened.
CRT_DIR* OpenDirectoryOf(PCSZ path, std::string& name) {
    std::string p = path;
    size_t cut = p.find_last_of("\\/");
    name = cut == std::string::npos ? p : p.substr(cut + 1);
    std::string dir = cut == std::string::npos ? "." : cut == 0 ? p.substr(0, 1) : p.substr(0, cut);
    if (dir.size() == 2 && dir[1] == ':') dir += '\\';
    return crt_opendir(dir.c_str());
}

}  // namespace

void (*copyCheckHook)(PCSZ written) = nullptr;

std::string FailureReason(int error, PCSZ outside) {
    if (error == EXDEV) return std::string("a link leads outside ") + outside;
    return std::strerror(error);
}

BOOL CopyFileVerified(CRT_DIR* from, PCSZ source, CRT_DIR* into, PCSZ destination, HWND hwndNotify,
                      CopyFailure* why) {
    Progress progress{hwndNotify};
    Block block = std::make_unique_for_overwrite<unsigned char[]>(blockSize);
    CRT_FILE* in = crt_fopen_below(from, source, "rb");
    if (!in) {
        int error = errno;
        Tell(why, crt_failed_hostpath(), FailureReason(error, "the distribution"));
        return FALSE;
    }
    CRT_FILE* out = nullptr;
    CopyTarget target = OpenUnfinishedCopy(into, destination, in, out);
    if (target != CopyTarget::opened) {
        int error = errno;
        BOOL counted = target == CopyTarget::source && CountOnly(in, progress, block);
        if (target == CopyTarget::source && !counted)
            Tell(why, crt_dir_hostpath(from, source), std::strerror(EIO));
        else if (!counted)
            Tell(why, crt_failed_hostpath(), FailureReason(error, "the installation"));
        crt_fclose(in);
        return counted;
    }
    std::string shown = crt_dir_hostpath(into, destination);
    std::string sourceShown = crt_dir_hostpath(from, source);
    // A source that ends early (a medium pulled, a file cut short while it
    // was read) would otherwise pass for complete: what was read is what
    // was written, so the check cannot tell.
    long long length = crt_filelength(in);
    long long copied = 0;
    CrcReset();
    int readError = 0, writeError = 0;
    bool cancelled = false;
    bool ok = ReadAll(in, block, [&](size_t n) {
        // A large file would otherwise run on for minutes behind the box
        // that says the installation was cancelled.
        if (install.cancel) {
            cancelled = true;
            return false;
        }
        if (crt_fwrite(block.get(), n, out) != n) {
            writeError = errno;
            return false;
        }
        CrcAddBlock(block.get(), n);
        progress.Add(n);
        copied += static_cast<long long>(n);
        return true;
    });
    if (!ok && !writeError && !cancelled) readError = errno ? errno : EIO;
    crt_fclose(in);
    if (cancelled) return Cancelled(out, why);
    if (readError) return Fail(out, why, sourceShown, std::strerror(readError));
    if (writeError) return Fail(out, why, shown, std::strerror(writeError));
    if (length >= 0 && copied < length) return Fail(out, why, sourceShown, "it ended before all of it was read");
    // On the device before it is read back, as package managers do, so a
    // write the device refuses fails here instead of passing from the cache.
    if (crt_fsync(out) != 0) return Fail(out, why, shown, std::strerror(errno ? errno : EIO));
    USHORT copyValue = CrcFinish();
    if (copyCheckHook) {
        CRT_NEWFILE* written = crt_fnewfile(out);
        copyCheckHook(crt_newfile_hostpath(written).c_str());
        crt_newfile_free(written);
    }

    USHORT checkValue = 0;
    if (!CheckValue(out, block, checkValue)) return Fail(out, why, shown, std::strerror(errno ? errno : EIO));
    if (checkValue != copyValue) return Fail(out, why, shown, "the copy reads back different from what was written");
    if (install.cancel) return Cancelled(out, why);
    if (!PlaceFinishedCopy(out)) {
        // The end of the program has the file: it has nothing to say.
        int error = errno;
        return Fail(out, why, shown, error == ECANCELED ? "" : std::strerror(error));
    }
    crt_fclose(out);
    CopyFinished();
    progress.Finish();
    return TRUE;
}

BOOL CopyFileVerified(PCSZ source, PCSZ destination, HWND hwndNotify, CopyFailure* why) {
    std::string sourceName, destinationName;
    CRT_DIR* from = OpenDirectoryOf(source, sourceName);
    CRT_DIR* into = from ? OpenDirectoryOf(destination, destinationName) : nullptr;
    BOOL ok = FALSE;
    if (!from || !into)
        Tell(why, crt_failed_hostpath(), std::strerror(errno));
    else
        ok = CopyFileVerified(from, sourceName.c_str(), into, destinationName.c_str(), hwndNotify, why);
    if (ok) crt_syncdir(into);
    crt_closedir(into);
    crt_closedir(from);
    return ok;
}
