/*
 * Defines the one state object both threads use and returns most of it to start-up values. Each
 * locked group is cleared under its own lock, never two held together.
 */
#include "install_state.h"

InstallState install;

void ResetInstallState() {
    {
        std::lock_guard hold(install.status.lock);
        for (auto& line : install.status.line) line[0] = '\0';
        install.status.count = 0;
        install.status.unshown = 0;
    }
    {
        std::lock_guard hold(install.unfinished.lock);
        // Freed and nulled under one lock, so no later holder meets a freed file.
        crt_newfile_free(install.unfinished.file);
        install.unfinished.file = nullptr;
        install.unfinished.ending = false;
    }
    {
        std::lock_guard hold(install.unfinished.outcomeLock);
        install.unfinished.writing.clear();
        install.unfinished.removeError = 0;
        install.unfinished.removalDone = false;
    }
    install.prompt[0] = '\0';
    install.answer = 0;
    install.cancel = 0;
    install.byteTotal = 0;
    install.bytesDone = 0;
    // No percentage equals -1, so 0 still counts as new.
    install.percentShown = -1;
    install.hmq = 0;
    install.hwndFrame = install.hwndCancel = install.hwndProgress = 0;
    install.layout = {};
    install.progress = {};
    install.exitStatus = 0;
}
