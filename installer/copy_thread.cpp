#include "copy_thread.h"

#include <cerrno>
#include <cstring>

#include "command_file_reader.h"
#include "command_interpreter.h"
#include "copy_posts.h"
#include "crt.h"
#include "install_messages.h"
#include "install_state.h"
#include "paths.h"
#include "resources/installer_resources.h"
#include "status_lines.h"

namespace {

// The path as a status line shows it.
struct Shown {
    CHAR text[CCHTEXT];
    explicit Shown(PCSZ path) { ShortenPathForDisplay(text, path, statusPathLimit); }
};

// The installation path opened, created when it is not there, and made
// current. It is the user's choice, so a link in it is followed.
bool EnterDestination(CopyRun& run) {
    run.root = crt_opendir(run.destination.c_str());
    if (!run.root && errno == ENOENT) {
        FormatStatusMessage(MSG_CREATING, Shown(run.destination.c_str()).text);
        MakeDirectoryTree(run.destination.data());
        run.root = crt_opendir(run.destination.c_str());
        // Why the tree could not be made is why the last level is missing.
        if (!run.root && errno == ENOENT) crt_mkdir(run.destination.c_str());
    }
    if (!run.root) {
        ReportReason(crt_failed_hostpath(), std::strerror(errno));
        return false;
    }
    run.into = run.root;
    crt_chdir(run.destination.c_str());
    return true;
}

// The distribution's directory, from which every source is read.
bool OpenSource(CopyRun& run) {
    run.source = crt_opendir(install.sourceDir[0] ? install.sourceDir : ".");
    if (!run.source) ReportReason(crt_failed_hostpath(), std::strerror(errno));
    return run.source != nullptr;
}

// True when the command file ended; false when the run ended on a line.
bool RunLines(CRT_FILE* file, CopyRun& run) {
    char line[CMDLINE_MAX + 1];
    for (int got; (got = ReadCommandLine(line, file, CMDLINE_MAX)) != 0;) {
        if (install.cancel) {
            FormatStatusMessage(MSG_CANCELEDBYOPERATOR);
            return false;
        }
        // Cut in two, its tail would run as a command of its own.
        if (got < 0) {
            ReportFatal(MSG_BADCOMMANDFILE);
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
    CopyRun run;
    run.destination = install.installPath;
    FormatStatusMessage(MSG_READINGCOMMANDFILE, Shown(install.commandFile).text);
    CRT_FILE* file = crt_fopen(install.commandFile, "r");
    if (!file) {
        ReportFatal(MSG_BADCOMMANDFILE);
        return;
    }
    if (!EnterDestination(run)) {
        crt_fclose(file);
        ReportFatal(MSG_NODESTINATION);
        return;
    }
    FormatStatusMessage(MSG_SOURCE, Shown(install.sourceDir).text);
    if (!OpenSource(run)) {
        crt_fclose(file);
        ReportFatal(MSG_BADCOMMANDFILE);
        return;
    }
    bool ended = RunLines(file, run);
    crt_fclose(file);
    if (!ended) return;
    // Where C:\ORVMON is on this machine, which the drive letter hides.
    std::string where = crt_dir_hostpath(run.root);
    CHAR shown[CCHTEXT];
    ShortenPathForDisplay(shown, where.c_str(), CCHTEXT - 24);
    AppendStatusLine((std::string("The files are in ") + shown).c_str());
    PostUntilTaken(install.hwndMain, UM_INSTALLDONE, nullptr);
}
