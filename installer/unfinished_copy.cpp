#include "unfinished_copy.h"

#include <cerrno>

#include "doscalls.h"
#include "install_state.h"

namespace {

// Kept apart from the lock an open on a hung drive may hold, so the end can
// always tell which file it leaves.
void SetWriting(const char* destination) {
    std::lock_guard told(install.unfinished.outcomeLock);
    install.unfinished.writing = destination ? destination : "";
}

// A destination that cannot be written may still be the source itself.
bool ReadsAsSource(const char* destination, CRT_FILE* source) {
    CRT_FILE* file = crt_fopen(destination, "rb");
    bool same = file && crt_fsame(file, source) == 1;
    if (file) crt_fclose(file);
    return same;
}

}  // namespace

CopyTarget OpenUnfinishedCopy(const char* destination, CRT_FILE* source, CRT_FILE*& file) {
    // Held across the open, so the end cannot fall between the file's
    // truncation and its being remembered.
    UnfinishedCopy& u = install.unfinished;
    std::lock_guard hold(u.lock);
    file = nullptr;
    if (u.ending) return CopyTarget::refused;
    SetWriting(destination);
    CRT_FILE* out = crt_fopen_untruncated(destination, source);
    if (!out) {
        SetWriting(nullptr);
        return ReadsAsSource(destination, source) ? CopyTarget::source : CopyTarget::refused;
    }
    // When it cannot be told, the file is not emptied either.
    int same = crt_fsame(out, source);
    if (same != 0 || crt_ftruncate(out, 0) != 0) {
        SetWriting(nullptr);
        crt_fclose(out);
        return same == 1 ? CopyTarget::source : CopyTarget::refused;
    }
    u.path = destination;
    file = out;
    return CopyTarget::opened;
}

void CopyFinished() {
    UnfinishedCopy& u = install.unfinished;
    std::lock_guard hold(u.lock);
    // Once the end has begun, a copy that completes is still the end's to
    // remove: the installation stays as unfinished as it was.
    if (u.ending) return;
    u.path.clear();
    SetWriting(nullptr);
}

void AbandonUnfinishedCopy() {
    UnfinishedCopy& u = install.unfinished;
    std::lock_guard hold(u.lock);
    u.ending = true;
    int error = 0;
    if (!u.path.empty() && crt_remove(u.path.c_str()) != 0 && errno != ENOENT) error = errno;
    u.path.clear();
    if (!error) SetWriting(nullptr);
    std::lock_guard told(u.outcomeLock);
    u.removeError = error;
    u.removalDone = true;
}

bool BeginAbandoningUnfinishedCopy() {
    // With no copy opening or writing, there is nothing the drive could
    // hold, and no thread is needed.
    UnfinishedCopy& u = install.unfinished;
    {
        std::unique_lock hold(u.lock, std::try_to_lock);
        if (hold) u.ending = true;
        if (hold && u.path.empty()) {
            std::lock_guard told(u.outcomeLock);
            u.removeError = 0;
            u.removalDone = true;
            return true;
        }
    }
    return crt_beginthread([](void*) { AbandonUnfinishedCopy(); }, 0, nullptr) > 0;
}

bool AwaitAbandonedCopy(unsigned long ms, std::string& left, int& error) {
    UnfinishedCopy& u = install.unfinished;
    constexpr unsigned long step = 10;
    for (unsigned long waited = 0;; waited += step) {
        {
            std::lock_guard told(u.outcomeLock);
            if (u.removalDone || waited >= ms) {
                left = u.writing;
                error = u.removalDone ? u.removeError : 0;
                return left.empty();
            }
        }
        DosSleep(step);
    }
}
