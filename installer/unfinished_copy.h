// The new file a copy is writing, so that the end of the program, which
// takes the copy thread with it wherever it is, can remove the file it cut
// short instead of leaving an incomplete copy behind.
#pragma once

#include <string>

#include "crt.h"

enum class CopyTarget {
    opened,   // a new file, remembered: the copy may write it
    source,   // the name is the source's own file: left untouched
    refused,  // it cannot be created, or the program has begun to end
};

// Begins the new file that is to take `name` below `dir`, and remembers it.
// Nothing is begun when that name is the file `source` is reading, however
// it is named: replacing that would only copy the source onto itself.
CopyTarget OpenUnfinishedCopy(CRT_DIR* dir, const char* name, CRT_FILE* source, CRT_FILE*& file);
// Puts the verified file in place of its name; false (errno set) when it
// could not be, or the program has begun to end, and the file stays the
// end's to remove.
bool PlaceFinishedCopy(CRT_FILE* file);
// The copy failed: removes its new file, when it is still the one begun.
void DiscardUnfinishedCopy();
// The copy is over, placed or removed: there is nothing to remove.
void CopyFinished();

// At the end of the program: removes the file of a copy still under way, and
// lets no other copy begin.
void AbandonUnfinishedCopy();

// The same on a thread of its own, for an end that must not wait on the
// drive. False when the thread cannot be started (nothing was removed).
bool BeginAbandoningUnfinishedCopy();
// Waits up to `ms` for that removal. True when it is over and nothing is
// left; else `left` names the file and `error` is the errno of the failed
// removal, or 0 when the drive has not answered yet.
bool AwaitAbandonedCopy(unsigned long ms, std::string& left, int& error);
