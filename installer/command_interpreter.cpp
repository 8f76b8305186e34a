#include "command_interpreter.h"

#include <cerrno>
#include <cstring>

#include "copy_posts.h"
#include "crt.h"
#include "install_messages.h"
#include "install_state.h"
#include "paths.h"
#include "program_object.h"
#include "resources/installer_resources.h"
#include "status_lines.h"
#include "verified_copy.h"

namespace {

// Anyone can write a distribution disk: a name that would lead out of the
// installation, or as a source out of the source directory, is refused,
// and the status lines say which one it was.
bool Refused(PCSZ name) {
    if (NameStaysInside(name)) return false;
    FormatStatusMessage(MSG_NAMEOUTSIDE, name);
    return true;
}

// What Cancel left: the file it cut off is gone, and these were installed.
void ReportCancelled(PCSZ name, const CopyRun& run) {
    std::string line = std::string(name) + " was not installed; ";
    if (run.installedCount == 0)
        line += "no file was";
    else
        line += std::to_string(run.installedCount) + (run.installedCount == 1 ? " file was: " : " files were: ") +
                run.installedNames;
    AppendStatusLine(line.c_str());
}

}  // namespace


BOOL CarryOutLine(char* line, CopyRun& run) {
    switch (line[0]) {
    case '!': return PromptForDisk(line + 1);
    case '#': SetProgressTotal(line + 1); return TRUE;
    case '*': return FALSE;
    case '@': CreateProgramObject(line + 1); return TRUE;
    case '~':
        if (SelectSubdirectory(line + 1, run)) return TRUE;
        ReportFatal(MSG_NODESTINATION);
        return FALSE;
    default: return CopyListedFile(line, run);
    }
}

BOOL PromptForDisk(char* text) {
    char* bang = std::strchr(text, '!');
    if (bang) *bang = '\0';
    std::string check = install.sourceDir;
    if (bang) check += bang + 1;
    // With no check file named there is nothing to wait for.
    bool waitForFile = bang && bang[1];
    do {
        if (!AskUser(text)) {
            ReportFatal(MSG_CANCELED);
            return FALSE;
        }
    } while (waitForFile && crt_access(check.c_str()) != 0);
    return TRUE;
}

void SetProgressTotal(PCSZ text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = *text == '-';
    if (*text == '+' || *text == '-') ++text;
    // Wraps on overflow, as the original's conversion did, without its
    // undefined behaviour.
    unsigned long long total = 0;
    for (; *text >= '0' && *text <= '9'; ++text) total = total * 10 + unsigned(*text - '0');
    if (negative) total = 0 - total;
    PostUntilTaken(install.hwndMain, UM_SETTOTAL, reinterpret_cast<MPARAM>(static_cast<uintptr_t>(total)));
}

BOOL SelectSubdirectory(char* name, CopyRun& run) {
    if (Refused(name)) return FALSE;
    crt_strupr(name);
    run.destination = std::string(install.installPath) + "\\" + name;
    CRT_DIR* level = crt_opendir_below(run.root, name, 1);
    if (!level) {
        ReportReason(crt_failed_hostpath(), FailureReason(errno, "the installation"));
        return FALSE;
    }
    crt_syncdir(run.into);
    if (run.into != run.root) crt_closedir(run.into);
    run.into = level;
    return TRUE;
}

BOOL CopyListedFile(PCSZ name, CopyRun& run) {
    if (Refused(name)) {
        ReportFatal(MSG_COPYFAILED);
        return FALSE;
    }
    std::string destination = run.destination + "\\" + name;
    CHAR shown[CCHTEXT];
    FormatStatusMessage(MSG_COPYING, name, ShortenPathForDisplay(shown, destination.c_str(), statusPathLimit));
    CopyFailure why;
    if (CopyFileVerified(run.source, name, run.into, name, install.hwndMain, &why)) {
        if (run.installedNames.size() < CCHTEXT) run.installedNames += (run.installedCount ? ", " : "") + std::string(name);
        ++run.installedCount;
        return TRUE;
    }
    if (why.cancelled) {
        ReportCancelled(name, run);
        return FALSE;
    }
    if (!why.reason.empty()) ReportReason(why.path, why.reason);
    ReportFatal(MSG_COPYFAILED);
    return FALSE;
}
