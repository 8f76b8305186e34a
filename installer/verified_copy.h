// One file line's copy: the bytes from source to destination, progress for
// the main window in steps of 1024 bytes, and the proof that the file on
// the device reads back as what was written.
#pragma once

#include <string>

#include "crt.h"
#include "pmwin.h"

// Why a copy failed: the host path it failed on and the reason, as a user
// reads them.
struct CopyFailure {
    std::string path;
    std::string reason;
    bool cancelled = false;  // Cancel was pressed: the copy stopped, nothing else went wrong
};

// An errno as a user reads it: the system's words, but for a link refused
// because it leads out of `outside`, the directory worked in.
std::string FailureReason(int error, PCSZ outside);

// 1 when the file `destination` names below `into` holds the bytes of
// `source` below `from`, and read back from the device gives the same
// CRC-16; 0 otherwise, with `why` filled (its reason empty when the end of
// the program cut the copy off). Cancel, seen between blocks and before the
// copy takes its name, stops it there and removes what was written. The copy is written as a new file
// beside the destination's name and renamed over it only once verified, so
// a failed copy leaves the destination as it was, and a file, link or hard
// link found at that name is replaced, never written through. UM_BYTESCOPIED
// goes to hwndNotify, when there is one, for every 1024 bytes written and,
// once verified, with the remaining 0 to 1023. A destination that is the
// source's own file, however it is named (another spelling, a link, a bind
// mount), is only read, for the counts.
BOOL CopyFileVerified(CRT_DIR* from, PCSZ source, CRT_DIR* into, PCSZ destination, HWND hwndNotify,
                      CopyFailure* why = nullptr);
// The same for two paths, each below the directory it is in.
BOOL CopyFileVerified(PCSZ source, PCSZ destination, HWND hwndNotify, CopyFailure* why = nullptr);

// For tests: runs between the copy and its check, where a failing device or
// cache would change what reads back; given the host path of the new file.
extern void (*copyCheckHook)(PCSZ written);
