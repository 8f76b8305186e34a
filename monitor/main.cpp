// orvmon: watches the free space of the drives and warns when one runs low.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "monitor_state.h"
#include "shell.h"

namespace {

const char helpText[] =
    "Usage: orvmon [--help | --version]\n"
    "\n"
    "Shows the free space of your drives in a window, one bar a drive, and\n"
    "warns with a message and two tones when a drive falls below the minimum\n"
    "you set for it (Options, Drive limits). Settings are kept in ORVMON.INI\n"
    "beside the program, or in ~/.config/orvane when that folder cannot be\n"
    "written or lies under /usr.\n";

// The program's own file as the system knows it, whatever the current
// directory and however it was started, so the profile beside it is found.
void OwnPath(const char* argv0, char* path, size_t size) {
    ssize_t n = readlink("/proc/self/exe", path, size - 1);
    if (n > 0) {
        path[n] = 0;
        return;
    }
    std::snprintf(path, size, "%s", argv0 ? argv0 : "");
}

}  // namespace

int main(int argc, char** argv) {
    // Anything else on the command line is ignored, as it always was.
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(helpText, stdout);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("orvmon (Orvane) %s\n", ORVANE_VERSION);
        return 0;
    }

    char path[4096];
    OwnPath(argc > 0 ? argv[0] : nullptr, path, sizeof path);
    if (int failed = StartMonitor(path)) return failed;
    QMSG qmsg;
    while (WinGetMsg(monitor.hab, &qmsg, 0, 0, 0)) WinDispatchMsg(monitor.hab, &qmsg);
    EndMonitor();
    return 0;
}
