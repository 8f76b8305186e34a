// Whether two paths name one file, so a copy onto itself can be told apart
// from one that would truncate its own source.
#pragma once

#include "pmtypes.h"

// TRUE when the file exists and both paths reach it through the same
// directory under the same name (ignoring case, as path lookup does). The
// directories are compared as the system resolves them, so "C:\ORVMON" and
// "c:\orvmon\..\ORVMON" are one; links to a file are not seen through.
BOOL SameFile(PCSZ a, PCSZ b);
