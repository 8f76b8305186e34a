#include "verified_copy.h"

#include <memory>

#include "copy_posts.h"
#include "crc16.h"
#include "crt.h"
#include "install_messages.h"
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

// The CRC of the file as it now reads, or false when it cannot be read.
bool CheckValue(PCSZ path, const Block& block, USHORT& value, bool& opened) {
    CRT_FILE* in = crt_fopen(path, "rb");
    opened = in != nullptr;
    if (!in) return false;
    CrcReset();
    bool ok = ReadAll(in, block, [&](size_t n) {
        CrcAddBlock(block.get(), n);
        return true;
    });
    crt_fclose(in);
    value = CrcFinish();
    return ok;
}

BOOL Fail(PCSZ destination) {
    crt_remove(destination);
    CopyFinished();
    return FALSE;
}

}  // namespace

void (*copyCheckHook)(PCSZ destination) = nullptr;

BOOL CopyFileVerified(PCSZ source, PCSZ destination, HWND hwndNotify) {
    Progress progress{hwndNotify};
    Block block = std::make_unique_for_overwrite<unsigned char[]>(blockSize);
    CRT_FILE* in = crt_fopen(source, "rb");
    if (!in) return FALSE;
    CRT_FILE* out = nullptr;
    CopyTarget target = OpenUnfinishedCopy(destination, in, out);
    if (target != CopyTarget::opened) {
        BOOL counted = target == CopyTarget::source && CountOnly(in, progress, block);
        crt_fclose(in);
        return counted;
    }
    // A source that ends early (a medium pulled, a file cut short while it
    // was read) would otherwise pass for complete: what was read is what
    // was written, so the check cannot tell.
    long long length = crt_filelength(in);
    long long copied = 0;
    CrcReset();
    bool ok = ReadAll(in, block, [&](size_t n) {
        if (crt_fwrite(block.get(), n, out) != n) return false;
        CrcAddBlock(block.get(), n);
        progress.Add(n);
        copied += static_cast<long long>(n);
        return true;
    });
    crt_fclose(in);
    if (length >= 0 && copied < length) ok = false;
    // On the device before it is read back, as package managers do, so a
    // write the device refuses fails here instead of passing from the cache.
    ok = crt_fsync(out) == 0 && ok;
    ok = crt_fclose(out) == 0 && ok;
    if (!ok) return Fail(destination);
    USHORT copyValue = CrcFinish();
    if (copyCheckHook) copyCheckHook(destination);

    USHORT checkValue = 0;
    bool opened = false;
    bool read = CheckValue(destination, block, checkValue, opened);
    if (!opened) {
        CopyFinished();
        return FALSE;
    }
    if (!read || checkValue != copyValue) return Fail(destination);
    CopyFinished();
    progress.Finish();
    return TRUE;
}
