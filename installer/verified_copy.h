// One file line's copy: the bytes from source to destination, progress for
// the main window in steps of 1024 bytes, and the proof that the file on
// disk reads back as what was written.
#pragma once

#include "pmwin.h"

// 1 when the destination holds the source's bytes and reads back with the
// same CRC-16; 0 otherwise, the destination then left as it was (it could
// not be opened), kept (it could not be read back), or deleted (a read,
// write, flush or close failed, the source ended before the length it had
// when it was opened, or the check differed). UM_BYTESCOPIED goes
// to hwndNotify, when there is one, for every 1024 bytes written and, once
// verified, with the remaining 0 to 1023. A destination that is the source's
// own file, however it is named (another spelling, a link, a bind mount), is
// only read, for the counts: it is never truncated.
BOOL CopyFileVerified(PCSZ source, PCSZ destination, HWND hwndNotify);

// For tests: runs between the copy and its check, where a failing device or
// cache would change what reads back.
extern void (*copyCheckHook)(PCSZ destination);
