#include "unfinished_copy.h"

#include "install_state.h"

namespace {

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
    CRT_FILE* out = crt_fopen_untruncated(destination, source);
    if (!out) return ReadsAsSource(destination, source) ? CopyTarget::source : CopyTarget::refused;
    // When it cannot be told, the file is not emptied either.
    int same = crt_fsame(out, source);
    if (same != 0 || crt_ftruncate(out, 0) != 0) {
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
    u.path.clear();
}

void AbandonUnfinishedCopy() {
    UnfinishedCopy& u = install.unfinished;
    std::lock_guard hold(u.lock);
    u.ending = true;
    if (!u.path.empty()) crt_remove(u.path.c_str());
    u.path.clear();
}
