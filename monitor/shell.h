// The monitor's start-up and shutdown, in the order they must run; main()
// runs the message loop between them.
#pragma once

// Everything up to the shown window: the profile beside the program
// (programPath is the program's own file as the system knows it), the
// window system, the settings, the window with its timer, help and the last
// placement. 0 when the window is up; otherwise the exit status, after one
// line on standard error that names what failed.
int StartMonitor(const char* programPath);

// Help, the window, the queue and the anchor block, in that order. The
// profile stays open until the process ends.
void EndMonitor();
