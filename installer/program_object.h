// Program object lines: "@" class "+" title "+" location "+" setup string.
#pragma once

#include <string>

#include "pmtypes.h"

struct ProgramObjectLine {
    std::string objectClass;
    std::string title;
    std::string location;
    std::string setup;  // every $ replaced by the installation path, ^-escaped
};

// The first three fields end at a '+' (consumed) or the end of the line, so
// a missing field is empty; the setup string is the rest, '+' included.
ProgramObjectLine SplitProgramObjectLine(PCSZ text, PCSZ installPath);

// Adds status line MSG_CREATINGOBJECT and asks the desktop for the object.
// Whether it was made is not reported: the installation goes on either way.
void CreateProgramObject(PCSZ text);
