// Reading the command file INSTALL.INS, opened in text mode, a line at a time.
#pragma once

#include "crt.h"

#define CMDLINE_MAX 258

// 1: the next line, NUL-terminated, is in `line` (which holds maxLength + 1
// bytes); runs of line ends between lines are skipped. 0: the command file
// has ended: no more data, or a NUL where a line would begin. -1: the line
// is longer than maxLength; it is never cut in two, since its tail would run
// as a command of its own.
int ReadCommandLine(char* line, CRT_FILE* file, int maxLength);
