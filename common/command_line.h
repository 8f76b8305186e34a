// What both programs do before anything else: answer --help and --version,
// and find their own file, beside which their other files lie.
#pragma once

#include <cstddef>

#include "pmtypes.h"

// --help as the first argument prints `helpText`, --version the line
// "<name> (Orvane) <version>", on standard output; true when one of them
// was answered, and the program then ends with status 0. Anything else on
// the command line is the program's own to ignore.
bool AnswerInfoOption(int argc, char** argv, PCSZ name, PCSZ helpText, PCSZ version);

// The program's own file as the host knows it, whatever the current
// directory and however it was started. False, with argv0 in `path`, when
// the host cannot tell.
bool OwnPath(PCSZ argv0, PSZ path, size_t size);
