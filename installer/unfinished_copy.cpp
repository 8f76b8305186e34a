#include "unfinished_copy.h"

#include <cerrno>

#include "doscalls.h"
#include "install_state.h"

namespace {

// Kept apart from the lock an open on a hung drive may hold, so the end can
// always tell which file it leaves.
void SetWriting(const std::string& file) {
    std::lock_guard told(install.unfinished.outcomeLock);
    install.unfinished.writing = file;
}

void Forget(UnfinishedCopy& u) {
    crt_newfile_free(u.file);
    u.file = nullptr;
    SetWriting("");
}

}  // namespace

CopyTarget OpenUnfinishedCopy(CRT_DIR* dir, const char* name, CRT_FILE* source, CRT_FILE*& file) {
    // Held across the creation, so the end cannot fall between the file's
    // being made and its being remembered.
    UnfinishedCopy& u = install.unfinished;
    std::lock_guard hold(u.lock);
    file = nullptr;
    if (u.ending) return CopyTarget::refused;
    // When it cannot be told, nothing is replaced either.
    int same = crt_fsame_below(dir, name, source);
    if (same != 0) return same == 1 ? CopyTarget::source : CopyTarget::refused;
    SetWriting(crt_dir_hostpath(dir, name));
    CRT_FILE* out = crt_fcreate_below(dir, name, source);
    if (!out) {
        SetWriting("");
        return CopyTarget::refused;
    }
    u.file = crt_fnewfile(out);
    SetWriting(crt_newfile_hostpath(u.file));
    file = out;
    return CopyTarget::opened;
}

bool PlaceFinishedCopy(CRT_FILE* file) {
    UnfinishedCopy& u = install.unfinished;
    std::lock_guard hold(u.lock);
    // Once the end has begun, a copy that completes is still the end's to
    // remove: the installation stays as unfinished as it was.
    if (u.ending) {
        errno = ECANCELED;
        return false;
    }
    if (crt_fplace(file) != 0) return false;
    Forget(u);
    return true;
}

void DiscardUnfinishedCopy() {
    UnfinishedCopy& u = install.unfinished;
    std::lock_guard hold(u.lock);
    if (u.ending) return;
    crt_newfile_remove(u.file);
    Forget(u);
}

void CopyFinished() {
    UnfinishedCopy& u = install.unfinished;
    std::lock_guard hold(u.lock);
    if (u.ending) return;
    Forget(u);
}

void AbandonUnfinishedCopy() {
    UnfinishedCopy& u = install.unfinished;
    std::lock_guard hold(u.lock);
    u.ending = true;
    int error = u.file && crt_newfile_remove(u.file) != 0 ? errno : 0;
    crt_newfile_free(u.file);
    u.file = nullptr;
    if (!error) SetWriting("");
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
        if (hold && !u.file) {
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
