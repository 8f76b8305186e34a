// What the monitor does besides its window, as the command line asks for
// it: a check of the watched drives for scripts and timers, and a list of
// every drive letter. Neither needs a display.
#pragma once

#include <string>

enum class CommandRun { window, check, list };

struct CommandLine {
    CommandRun run = CommandRun::window;
    bool quiet = false;     // --check: nothing printed, the status alone tells
    bool notify = false;    // --check: a desktop notification for each low drive
    std::string textfile;   // --check: the folder to write orvane.prom to
    bool bytes = false;     // --list: exact byte counts
    bool json = false;      // --list: one JSON object per drive
    std::string error;      // what is wrong with the options, when anything is
};

// Only a command line naming --check or --list is read as one: the window
// takes no options and ignores what it is given, as it always did.
CommandLine ReadCommandLine(int argc, char** argv);

// The exit statuses of --check and of a wrong command line.
inline constexpr int checkAllClear = 0, checkLow = 1, checkFailed = 2;

// The runs without a window: they need the drives and the profile, never
// the window system. Their exit status, after a line on standard error for
// a wrong command line; -1 when the command line asks for the window.
int RunCommandLine(int argc, char** argv, const char* programPath);
