#include "window_handlers.h"

#include <limits>

#include "install_messages.h"
#include "install_state.h"
#include "resources/installer_resources.h"

namespace {

void EndInstallation(HWND hwnd, ULONG idMessage, ULONG style, BOOL alarm) {
    ShowMessageBox(hwnd, idMessage, style, alarm);
    WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
}

}  // namespace

void AddBytesCopied(ULONG count) {
    install.bytesDone += count;
    if (install.byteTotal == 0) return;
    // Past 100 the bar is full, so higher values would only be more posts.
    // The product needs 128 bits only past 92 PB; below that, 64-bit
    // division is a good part cheaper, once a KiB.
    constexpr long long fits = std::numeric_limits<long long>::max() / 100;
    long long done = install.bytesDone;
    __int128 percent = done > -fits && done < fits ? done * 100 / install.byteTotal
                                                   : static_cast<__int128>(done) * 100 / install.byteTotal;
    constexpr LONG lowest = std::numeric_limits<LONG>::min();
    LONG shown = percent > 100 ? 100 : percent < lowest ? lowest : static_cast<LONG>(percent);
    if (shown == install.percentShown) return;
    install.percentShown = shown;
    WinPostMsg(install.hwndProgress, UM_SETPERCENT, MPFROMLONG(static_cast<uintptr_t>(static_cast<intptr_t>(shown))),
               nullptr);
}

void SetByteTotal(MPARAM total) { install.byteTotal = static_cast<long long>(reinterpret_cast<intptr_t>(total)); }

void AnswerQuestion(HWND hwnd) {
    ULONG result = WinMessageBox(HWND_DESKTOP, hwnd, install.prompt, "Install", 0, MB_OKCANCEL);
    // 0 would keep the copy thread waiting for ever.
    install.answer = result ? result : MBID_ERROR;
}

// Once Cancel was pressed the installation has ended as the user chose:
// what the copy thread says after it is not shown over that box.
void EndInstallDone(HWND hwnd) {
    if (!install.cancel) EndInstallation(hwnd, MSG_COMPLETE, MB_OK, FALSE);
}

void EndFatalError(HWND hwnd, ULONG idMessage) {
    if (install.cancel) return;
    // The user's own refusal of a disk prompt is no failure.
    if (idMessage != MSG_CANCELED) install.exitStatus = 1;
    EndInstallation(hwnd, idMessage, MB_OK | MB_ICONHAND, TRUE);
}

void EndCancelled(HWND hwnd) {
    install.cancel = 1;
    EndInstallation(hwnd, MSG_CANCELEDBYOPERATOR, MB_OK, FALSE);
}

void EndCopyThreadNotStarted(HWND hwnd) {
    install.exitStatus = 1;
    EndInstallation(hwnd, MSG_NOCOPYTHREAD, MB_OK, FALSE);
}
