// The copy thread: it reads the command file and carries out each line,
// telling the windows only by posts and status lines.
#pragma once

// Entry of the copy thread (crt_beginthread, 8192 bytes of stack); runs the
// command file and ends the thread.
void CopyThread(void* unused);

// The whole run, returning where the thread would end: after UM_INSTALLDONE,
// a fatal report, the cancel flag or a stop line.
void RunCommandFile();
