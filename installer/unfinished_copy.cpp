#include "unfinished_copy.h"

#include "install_state.h"

CRT_FILE* OpenUnfinishedCopy(const char* destination) {
    // Held across the open, so the end cannot fall between the file's
    // truncation and its being remembered.
    UnfinishedCopy& u = install.unfinished;
    std::lock_guard hold(u.lock);
    if (u.ending) return nullptr;
    CRT_FILE* file = crt_fopen(destination, "wb");
    if (file) u.path = destination;
    return file;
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
