// orvmon: watches the free space of the drives and warns when one runs low.
#include "command_line.h"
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

}  // namespace

int main(int argc, char** argv) {
    // Anything else on the command line is ignored, as it always was.
    if (AnswerInfoOption(argc, argv, "orvmon", helpText, ORVANE_VERSION)) return 0;

    // The profile lies beside the program.
    char path[4096];
    OwnPath(argc > 0 ? argv[0] : nullptr, path, sizeof path);
    if (int failed = StartMonitor(path)) return failed;
    QMSG qmsg;
    while (WinGetMsg(monitor.hab, &qmsg, 0, 0, 0)) WinDispatchMsg(monitor.hab, &qmsg);
    EndMonitor();
    return 0;
}
