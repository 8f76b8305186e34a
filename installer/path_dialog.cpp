#include "path_dialog.h"

#include "install_state.h"
#include "message_box.h"
#include "resources/installer_resources.h"

namespace {

constexpr PCSZ defaultDestination = "C:\\ORVMON";

bool IsUpper(CHAR c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(CHAR c) { return c >= '0' && c <= '9'; }

void AcceptPath(HWND hwnd) {
    WinQueryDlgItemText(hwnd, DID_INSTALLPATH, sizeof install.installPath, install.installPath);
    if (ValidateInstallPath(install.installPath))
        WinDismissDlg(hwnd, DID_OK);
    else
        ShowMessageBox(hwnd, 1001, MB_OK | MB_ICONHAND, TRUE);
}

}  // namespace

BOOL ValidateInstallPath(PSZ path) {
    for (PSZ p = path; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = CHAR(*p - 'a' + 'A');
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
