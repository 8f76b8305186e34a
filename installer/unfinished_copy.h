// The destination file a copy is writing, so that the end of the program,
// which takes the copy thread with it wherever it is, can remove the file it
// cut short instead of leaving an incomplete copy that looks installed.
#pragma once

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
