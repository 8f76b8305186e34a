// Carrying out the lines of the command file, each kind picked by its first
// character.
#pragma once

#include <string>

#include "crt.h"
#include "pmtypes.h"

// What the lines of one run share: the installation and the distribution,
// each opened once, so that no name a line gives can lead out of either,
// and the directory file lines copy into.
struct CopyRun {
    std::string destination;    // as the status lines name it
    CRT_DIR* root = nullptr;    // the installation path
    CRT_DIR* into = nullptr;    // the root, or the level a "~" line chose
    CRT_DIR* source = nullptr;  // the source directory
    // File lines copied: how many, and the first names, as many as a status
    // line can show, so a run of any length keeps no more.
    size_t installedCount = 0;
    std::string installedNames;
    CopyRun() = default;
    CopyRun(const CopyRun&) = delete;
    CopyRun& operator=(const CopyRun&) = delete;
    ~CopyRun() {
        // The names placed there, as durable as their files.
        crt_syncdir(into);
        if (into != root) crt_closedir(into);
        crt_closedir(root);
        crt_closedir(source);
    }
};

// One line carried out; FALSE when the run ends with it.
BOOL CarryOutLine(char* line, CopyRun& run);

// "!" prompt "!" check file: asks until the check file is in the source
// directory; FALSE, after reporting MSG_CANCELED, when the user refuses.
// Without a check file the question is asked once.
BOOL PromptForDisk(char* text);
// "#" number: posts UM_SETTOTAL with the leading decimal number (0 when
// there are no digits).
void SetProgressTotal(PCSZ text);
// "~" name: installation path \ NAME, upper-cased, becomes the destination,
// created when missing; FALSE when it cannot be made current, or when the
// name leads outside the installation path (NameStaysInside), which a
// status line then names.
BOOL SelectSubdirectory(char* name, CopyRun& run);
// Any other line names a file of the source directory; FALSE, after
// reporting MSG_COPYFAILED, when its copy failed or the name leads outside
// the installation or the source directory (a status line names it; nothing
// is read or written).
BOOL CopyListedFile(PCSZ name, CopyRun& run);
