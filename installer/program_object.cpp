/*
 * Splits one line of text into four fields, adds a status line with the title, then passes the
 * fields to WinCreateObject.
 */
#include "program_object.h"

#include "install_state.h"
#include "pmwp.h"
#include "resources/installer_resources.h"
#include "status_lines.h"

namespace {

std::string TakeField(PCSZ& p) {
    std::string field;
    while (*p && *p != '+') field += *p++;
    if (*p == '+') ++p;
    return field;
}

// The path is the user's text: a ';' or '=' in it must not end the value or
// start a key of its own.
void AppendSetupValue(std::string& setup, PCSZ text) {
    for (; *text; ++text) {
        if (*text == ';' || *text == '=' || *text == '^') setup += '^';
        setup += *text;
    }
}

}  // namespace

ProgramObjectLine SplitProgramObjectLine(PCSZ text, PCSZ installPath) {
    ProgramObjectLine line;
    // Each call moves text past its field and the '+', so these three must stay in the line's
    // order.
    line.objectClass = TakeField(text);
    line.title = TakeField(text);
    line.location = TakeField(text);
    // Only the inserted path is escaped; the line's own ';' and '=' go through as they are. With
    // the path C:\A=B, EXENAME=$\X.EXE becomes EXENAME=C:\A^=B\X.EXE.
    for (; *text; ++text) {
        if (*text == '$')
            AppendSetupValue(line.setup, installPath);
        else
            line.setup += *text;
    }
    return line;
}

void CreateProgramObject(PCSZ text) {
    ProgramObjectLine line = SplitProgramObjectLine(text, install.installPath);
    FormatStatusMessage(MSG_CREATINGOBJECT, line.title.c_str());
    WinCreateObject(line.objectClass.c_str(), line.title.c_str(), line.setup.c_str(), line.location.c_str(),
                    CO_REPLACEIFEXISTS);
}
