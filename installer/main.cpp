// install: copies the files its command file INSTALL.INS lists into the
// folder the user chooses, proving every copy by reading it back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command_line.h"
#include "crt.h"
#include "install_state.h"
#include "start_up.h"

namespace {

const char helpText[] =
    "Usage: install [--help | --version]\n"
    "\n"
    "Installs the programs of the distribution this installer belongs to. It\n"
    "asks where to install them (C:\\ORVMON, the folder ORVMON in your home,\n"
    "unless you type another path of a drive letter, a colon, a backslash and\n"
    "then only letters, digits and backslashes), then copies every file that\n"
    "INSTALL.INS, beside this program, lists, reads each copy back to prove it,\n"
    "and adds what INSTALL.INS names to your applications menu.\n"
    "\n"
    "Exit status:\n"
    "  0  the installation completed, or ended because you chose so: Cancel,\n"
    "     closing the window, or refusing to insert a disk\n"
    "  1  the installation failed: INSTALL.INS is missing, a folder cannot be\n"
    "     made, or a file cannot be copied (the box said which), or the\n"
    "     display went away before it finished, or the file it was copying\n"
    "     when it ended could not be removed (a line on standard error says\n"
    "     which and why, such as a drive that does not answer), or it cannot\n"
    "     run from its folder (a backslash in its path, or a path too long)\n"
    "  2  there is no display to show the installer on\n";

// The program's own file spelled with its drive where one holds it, so
// that the command file and the names it lists are found whatever their
// case. False, after a line on stderr, when that path cannot serve.
bool ProgramPath(const char* argv0, char* path, size_t size) {
    char host[CRT_PATH_MAX];
    if (!OwnPath(argv0, host, sizeof host)) {
        std::snprintf(path, size, "%s", host);
        return true;
    }
    if (!crt_dospath(host, path, size)) std::snprintf(path, size, "%s", host);
    if (PCSZ why = UnusableProgramPath(host, path)) {
        std::string dir(host, static_cast<size_t>(std::strrchr(host, '/') - host));
        std::fprintf(stderr, "install: cannot run from %s: %s\n", crt_printable(dir, CRT_PRINTABLE_MOST).c_str(), why);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (AnswerInfoOption(argc, argv, "install", helpText, ORVANE_VERSION)) return 0;

    char path[CRT_PATH_MAX];
    if (!ProgramPath(argc > 0 ? argv[0] : nullptr, path, sizeof path)) return 1;
    if (!StartInstaller(path)) return 1;
    int status = RunInstaller();
    WinDestroyMsgQueue(install.hmq);
    WinTerminate(install.hab);
    // The copy thread may still run: the static objects it uses must not be
    // destroyed under it, so the process ends here, as the original's did,
    // yet with what the platform asks for at its end (the status 1 of a
    // display that went away).
    std::fflush(nullptr);
    std::quick_exit(status);
}
