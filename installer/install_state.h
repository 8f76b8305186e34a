// Everything the installer holds from start-up to exit, in one place.
//
// The window thread writes the handles and paths before it starts the copy
// thread, and the copy thread writes the prompt before it posts UM_ASKUSER:
// a post and the get that takes it are a synchronisation point of the
// queue, so those texts need no lock. The answer and the cancel flag are
// polled, so they are atomic words.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "crt.h"
#include "pmgpi.h"

#define CCHPATH 260
#define CCHTEXT 80
#define STATUS_LINES 5

struct StatusLines {
    std::mutex lock;  // held while a line is stored and while they are read
    CHAR line[STATUS_LINES][CCHTEXT];
    SHORT count;
    // Posts of UM_STATUSCHANGED not yet taken: only the last one redraws.
    std::atomic<int> unshown;
};

// The new file a copy is writing, for the end of the program to remove.
struct UnfinishedCopy {
    std::mutex lock;
    CRT_NEWFILE* file;  // null while no copy is writing
    bool ending;       // the program is ending: no copy may begin
    // The removal at the end runs on a thread of its own, as the drive may
    // not answer. Its outcome, under a lock never held across a file call.
    std::mutex outcomeLock;
    std::string writing;  // the file a copy may be writing, until removed
    int removeError;      // errno of a removal that failed
    bool removalDone;
};

// The main window's layout, from its font and its last WM_SIZE.
struct MainWindowLayout {
    FONTMETRICS fontMetrics;  // of the client's presentation space
    LONG charHeight;          // lMaxBaselineExt
    LONG descender;           // lMaxDescender
    SHORT charWidth;          // the low 16 bits of lAveCharWidth
    SHORT width, height;      // of the client
    POINTL bitmap;            // lower left corner of bitmap 400
    POINTL title;             // x is the client width: the title centres on half of it
    RECTL status;             // the yellow status area
};

// The progress window's own.
struct ProgressWindowState {
    SHORT width, height;
    FONTMETRICS fontMetrics;  // measured once, at its creation
    LONG percent;             // the last UM_SETPERCENT, at most 100
};

struct InstallState {
    // Shared by the two threads.
    HAB hab;        // for loading messages
    HWND hwndMain;  // target of every post of the copy thread
    CHAR commandFile[CCHPATH];
    CHAR sourceDir[CCHPATH];    // ends with its separator, or is empty
    CHAR installPath[CCHPATH];  // upper case, as the user accepted it
    CHAR prompt[CCHPATH];       // a whole command line fits, so no question is cut
    std::atomic<ULONG> answer;  // 0 until the question box has closed
    std::atomic<ULONG> cancel;  // 0, then 1 once Cancel was pressed
    StatusLines status;
    UnfinishedCopy unfinished;

    // The window thread's own.
    HMQ hmq;
    HWND hwndFrame;
    HWND hwndCancel;
    HWND hwndProgress;
    long long byteTotal;  // 64 bits, so installations past 2 GiB count right
    long long bytesDone;
    LONG percentShown;  // last UM_SETPERCENT posted, -1 before the first
    MainWindowLayout layout;
    ProgressWindowState progress;
    int exitStatus;  // 1 once the installation has failed
};

static_assert(std::atomic<ULONG>::is_always_lock_free);

extern InstallState install;

// Start-up: empty status lines, no answer, no cancel, nothing counted, no
// windows.
void ResetInstallState();
