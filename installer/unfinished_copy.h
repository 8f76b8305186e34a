// The destination file a copy is writing, so that the end of the program,
// which takes the copy thread with it wherever it is, can remove the file it
// cut short instead of leaving an incomplete copy that looks installed.
#pragma once

#include "crt.h"

// Opens the destination for writing and remembers it. Null when it cannot be
// opened, or once the program has begun to end.
CRT_FILE* OpenUnfinishedCopy(const char* destination);
// The copy is over, verified or deleted: there is nothing to remove.
void CopyFinished();

// At the end of the program: removes the file of a copy still under way, and
// lets no other copy begin.
void AbandonUnfinishedCopy();
