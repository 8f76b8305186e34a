#include "installer_resources.h"

#include "message_table.h"
#include "pmres.h"
#include "product_logo.h"

namespace {

// "Sample" is replaced as the dialog opens; the focus goes to the first tab
// stop, the entry field.
const DLGTEMPLATE installPathDialog{
    nullptr,
    DLG_INSTALLPATH,
    11,
    135,
    292,
    113,
    WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER,
    FCF_TITLEBAR | FCF_SYSMENU | FCF_BORDER | FCF_TASKLIST,
    {
        {WC_ENTRYFIELD, DID_INSTALLPATH, "Sample", 72, 64, 147, 12,
         WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_LEFT | ES_MARGIN | ES_AUTOSCROLL},
        {WC_STATIC, DID_INSTALLPATHLABEL, "Installation path specification:", 72, 84, 131, 8,
         WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC},
        {WC_BUTTON, DID_OK, "Install", 72, 4, 51, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT},
        {WC_BUTTON, DID_CANCEL, "Cancel", 172, 4, 51, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    },
};

}  // namespace

void RegisterInstallerResources() {
    RegisterInstallerMessages();
    PlatformRegisterDialog(DLG_INSTALLPATH, installPathDialog);
    // The monitor's bitmap 104: one picture for the product.
    PlatformRegisterResource(RT_BITMAP, ID_PRODUCTBITMAP, embedded_orvane_logo_bmp,
                             static_cast<ULONG>(embedded_orvane_logo_bmp_size));
}
