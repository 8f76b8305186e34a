// orvmon: watches the free space of the drives and warns when one runs low.
#include "command_line.h"
#include "monitor_state.h"
#include "run_options.h"
#include "shell.h"

namespace {

// The exit statuses promised under --check reach the shell as RunCommandLine returns them: main
// passes on a status of 0 or more unchanged.
const char helpText[] =
    "Usage: orvmon [--help | --version]\n"
    "       orvmon --check [--quiet] [--notify] [--textfile DIR]\n"
    "       orvmon --list [--bytes | --json]\n"
    "\n"
    "Shows the free space of your drives in a window, one bar a drive, and\n"
    "warns with a message and two tones when a drive falls below the minimum\n"
    "you set for it (Options, Drive limits). Settings are kept in ORVMON.INI\n"
    "beside the program, or in ~/.config/orvane when that folder cannot be\n"
    "written or lies under /usr.\n"
    "\n"
    "Without a window, with the same settings:\n"
    "  --check          print a line for each watched drive below its minimum;\n"
    "                   exit 0 when none is, 1 when one is, 2 on an error (the\n"
    "                   settings cannot be read, a drive does not answer)\n"
    "  --quiet          print nothing; the exit status alone tells\n"
    "  --notify         also show a desktop notification for each low drive\n"
    "  --textfile DIR   also write DIR/orvane.prom for node_exporter\n"
    "  --list           every drive letter: label, size, free space, minimum\n"
    "  --bytes          sizes in bytes\n"
    "  --json           one JSON object a drive, sizes in bytes\n";

}  // namespace

int main(int argc, char** argv) {
    // Anything else the window does not know is ignored, as it always was.
    if (AnswerInfoOption(argc, argv, "orvmon", helpText, ORVANE_VERSION)) return 0;

    // The profile lies beside the program.
    char path[4096];
    // argc can be 0, and argv then holds no program name, so a null pointer is passed instead.
    OwnPath(argc > 0 ? argv[0] : nullptr, path, sizeof path);
    // A negative status lets the window start; 0 already stands for a finished run. This comes
    // before StartMonitor, so a run that ends here never gets that far.
    if (int status = RunCommandLine(argc, argv, path); status >= 0) return status;
    // A nonzero result becomes the exit status, and neither the message loop nor EndMonitor runs
    // after it.
    if (int failed = StartMonitor(path)) return failed;
    // WinGetMsg returns FALSE on WM_QUIT, which ends the loop and lets EndMonitor run.
    QMSG qmsg;
    while (WinGetMsg(monitor.hab, &qmsg, 0, 0, 0)) WinDispatchMsg(monitor.hab, &qmsg);
    EndMonitor();
    return 0;
}
