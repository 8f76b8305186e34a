/*
 * Retries posts to a window until they are queued or the window is gone; a question travels in
 * install.prompt and its answer returns in install.answer.
 */
#include "copy_posts.h"

#include <cstring>

#include "doscalls.h"
#include "install_messages.h"
#include "install_state.h"
#include "pmctl.h"

BOOL PostUntilTaken(HWND hwnd, ULONG msg, MPARAM mp1) {
    while (!WinPostMsg(hwnd, msg, mp1, nullptr)) {
        if (!WinIsWindow(NULLHANDLE, hwnd)) return FALSE;
        DosSleep(200);
    }
    return TRUE;
}

void ReportFatal(ULONG idMessage) { PostUntilTaken(install.hwndMain, UM_FATALERROR, MPFROMLONG(idMessage)); }

BOOL AskUser(PCSZ question) {
    std::strncpy(install.prompt, question, sizeof install.prompt - 1);
    install.prompt[sizeof install.prompt - 1] = '\0';
    // Cleared before the post, since clearing it afterwards could wipe out a quick answer and
    // leave the loop waiting.
    install.answer = 0;
    if (!PostUntilTaken(install.hwndMain, UM_ASKUSER, nullptr)) return FALSE;
    while (install.answer == 0) {
        if (!WinIsWindow(NULLHANDLE, install.hwndMain)) return FALSE;
        DosSleep(1000);
    }
    return install.answer == MBID_OK;
}
