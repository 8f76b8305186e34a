#include "copy_thread.h"

#include "command_file_reader.h"
#include "command_interpreter.h"
#include "copy_posts.h"
#include "crt.h"
#include "install_messages.h"
#include "install_state.h"
#include "paths.h"
#include "status_lines.h"

namespace {

// The path as a status line shows it.
struct Shown {
    CHAR text[CCHTEXT];
    explicit Shown(PCSZ path) { ShortenPathForDisplay(text, path, statusPathLimit); }
};

// The destination directory made current, created when it is not there.
bool EnterDestination(std::string& destination) {
    if (crt_chdir(destination.c_str()) != 0) {
        FormatStatusMessage(1007, Shown(destination.c_str()).text);
        MakeDirectoryTree(destination.data());
    }
    return crt_chdir(destination.c_str()) == 0;
}

// True when the command file ended; false when the run ended on a line.
bool RunLines(CRT_FILE* file, CopyRun& run) {
    char line[CMDLINE_MAX + 1];
    for (int got; (got = ReadCommandLine(line, file, CMDLINE_MAX)) != 0;) {
        if (install.cancel) {
            FormatStatusMessage(1015);
            return false;
        }
        // Cut in two, its tail would run as a command of its own.
        if (got < 0) {
            ReportFatal(1004);
            return false;
        }
        if (!CarryOutLine(line, run)) return false;
    }
    return true;
}

}  // namespace

void CopyThread(void*) {
    RunCommandFile();
    crt_endthread();
}

void RunCommandFile() {
    CopyRun run{install.installPath};
    FormatStatusMessage(1006, Shown(install.commandFile).text);
    CRT_FILE* file = crt_fopen(install.commandFile, "r");
    if (!file) {
        ReportFatal(1004);
        return;
    }
    if (!EnterDestination(run.destination)) {
        crt_fclose(file);
        ReportFatal(1005);
        return;
    }
    FormatStatusMessage(1008, Shown(install.sourceDir).text);
    bool ended = RunLines(file, run);
    crt_fclose(file);
    if (ended) PostUntilTaken(install.hwndMain, UM_INSTALLDONE, nullptr);
}
