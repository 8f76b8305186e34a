// The destination file a copy is writing, so that the end of the program,
// which takes the copy thread with it wherever it is, can remove the file it
// cut short instead of leaving an incomplete copy that looks installed.
#pragma once

#include <string>

#include "crt.h"

enum class CopyTarget {
    opened,   // emptied and remembered: the copy may write it
    source,   // the source's own file under another name: left untouched
    refused,  // it cannot be opened, or the program has begun to end
};

// Opens the destination for writing and remembers it. It is emptied only
// once it is known not to be the file `source` is reading, however it was
// named: emptying that would destroy the source.
CopyTarget OpenUnfinishedCopy(const char* destination, CRT_FILE* source, CRT_FILE*& file);
// The copy is over, verified or deleted: there is nothing to remove.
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
