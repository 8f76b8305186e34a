// The installer's path routines: the command file's name from the program's
// own, paths short enough for a status line, a directory with every level
// above it, and the test that keeps the command file's names inside.
#pragma once

#include <cstddef>

#include "doscalls.h"

// Cuts the file name at its first dot (directory names keep theirs) and
// appends `extension`, which includes its dot. Null when the result would
// not fit the `size` bytes of `path`: the path is then left empty, so it
// can name no file, rather than cut short.
PSZ ReplaceExtension(PSZ path, size_t size, PCSZ extension);

// At most limit + 4 characters: the head up to the first level, "\...", and
// whole trailing levels. `out` must hold limit + 5 bytes.
PSZ ShortenPathForDisplay(PSZ out, PCSZ path, ULONG limit);

// Creates every level of `path`, split at \ or /, ignoring failures: whether
// the directory is there now shows when the caller makes it current. The
// path is cut and mended in place. `makeDir` is DosCreateDir but for tests
// that list the calls.
using MakeDirFn = APIRET (*)(PCSZ path, PVOID eas);
void MakeDirectoryTree(PSZ path, MakeDirFn makeDir = DosCreateDir);

// TRUE when `name`, put below a directory, names something inside it: it is
// not rooted, names no drive and has no ".." level. "." levels and names
// such as "..." are ordinary.
BOOL NameStaysInside(PCSZ name);
