#include "path_dialog.h"

#include <cstring>
#include <string>

#include "crt.h"
#include "doscalls.h"
#include "install_state.h"
#include "message_box.h"
#include "resources/installer_resources.h"

namespace {

constexpr PCSZ defaultDestination = "C:\\ORVMON";

bool IsUpper(CHAR c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(CHAR c) { return c >= '0' && c <= '9'; }

// The longest name a level of a path may have on the host.
constexpr size_t longestName = 255;

// Why a path of the right form still cannot be installed to, or "".
std::string Unusable(PCSZ path) {
    // A letter no drive has; one whose medium is away now is left for the
    // installation to report, as the folder it stands for may yet be made.
    FSALLOCATE fsa;
    if (DosQueryFSInfo(ULONG(path[0] - 'A' + 1), FSIL_ALLOC, &fsa, sizeof fsa) == ERROR_INVALID_DRIVE)
        return std::string("There is no drive ") + path[0] + ":";
    for (PCSZ level = path + 3; *level;) {
        size_t n = std::strcspn(level, "\\");
        if (n > longestName)
            return "A folder name in the path is longer than the " + std::to_string(longestName) +
                   " characters a name may have.";
        level += n;
        if (*level) ++level;
    }
    return "";
}

void AcceptPath(HWND hwnd) {
    WinQueryDlgItemText(hwnd, DID_INSTALLPATH, sizeof install.installPath, install.installPath);
    if (!ValidateInstallPath(install.installPath)) {
        ShowMessageBox(hwnd, MSG_INVALIDPATH, MB_OK | MB_ICONHAND, TRUE);
        return;
    }
    // The form is right; what it names must be there to be used. The dialog
    // stays open with the path as typed.
    std::string why = Unusable(install.installPath);
    if (why.empty()) {
        WinDismissDlg(hwnd, DID_OK);
        return;
    }
    WinAlarm(HWND_DESKTOP, WA_ERROR);
    WinMessageBox(HWND_DESKTOP, hwnd, why.c_str(), "Install", 0, MB_OK | MB_ICONHAND);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_INSTALLPATH));
}

}  // namespace

BOOL ValidateInstallPath(PSZ path) {
    crt_strupr(path);
    if (!path[0] || !path[1] || !path[2] || !path[3]) return FALSE;
    if (!IsUpper(path[0]) || path[1] != ':' || path[2] != '\\') return FALSE;
    for (PCSZ p = path + 3; *p; ++p)
        if (!IsUpper(*p) && !IsDigit(*p) && *p != '\\') return FALSE;
    return TRUE;
}

MRESULT PathDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        WinSendDlgItemMsg(hwnd, DID_INSTALLPATH, EM_SETTEXTLIMIT, MPFROMSHORT(CCHPATH - 1), nullptr);
        WinSetDlgItemText(hwnd, DID_INSTALLPATH, defaultDestination);
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: AcceptPath(hwnd); break;
        case DID_CANCEL: WinDismissDlg(hwnd, DID_CANCEL); break;
        }
        return nullptr;
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
