// What a program's menu and dialog resources look like: C++ data in its
// resources/ folder, registered by type and id at start-up. Texts are code
// page 437; "~" marks a mnemonic. Positions and sizes of dialogs are dialog
// units: x counts quarters of the dialog font's average character width, y
// eighths of its height, from the lower left corner.
#pragma once

#include <cstring>
#include <span>
#include <vector>

#include "pmctl.h"
#include "pmgpi.h"

// One item of a menu; a submenu is a nested list of items.
struct MENUITEMTEMPLATE {
    LONG id;              // -1 for separators
    USHORT afStyle;       // MIS_*
    USHORT afAttribute;   // MIA_*
    PCSZ pszText;         // nullptr for separators
    std::vector<MENUITEMTEMPLATE> submenu;
};

struct MENUTEMPLATE {
    std::vector<MENUITEMTEMPLATE> items;
};

// One control of a dialog, in template order, which is also the order of
// the dialog's windows and so its tab order.
struct DLGITEMTEMPLATE {
    PCSZ pszClass;   // WC_BUTTON, WC_STATIC, ...
    LONG id;         // -1 for "no id" (kept as 0xFFFF)
    PCSZ pszText;    // for SS_ICON and SS_BITMAP the resource, "#104"
    LONG x, y, cx, cy;
    ULONG flStyle;
};

struct DLGTEMPLATE {
    PCSZ pszTitle;
    ULONG id;
    LONG x, y, cx, cy;
    ULONG flStyle;         // the dialog frame's style: WS_VISIBLE, FS_DLGBORDER...
    ULONG flCreateFlags;   // FCF_TITLEBAR, FCF_SYSMENU...
    std::vector<DLGITEMTEMPLATE> items;
    PCSZ pszFont = nullptr;  // "size.Face"; nullptr: the default font
};

// One message of a program's message table.
struct MESSAGETEMPLATE {
    ULONG id;
    PCSZ pszText;  // without a NUL in the resource: WinLoadMessage adds one
};

inline BOOL PlatformRegisterMenu(ULONG id, const MENUTEMPLATE& menu) {
    return PlatformRegisterResource(RT_MENU, id, &menu, sizeof menu);
}

inline BOOL PlatformRegisterDialog(ULONG id, const DLGTEMPLATE& dialog) {
    return PlatformRegisterResource(RT_DIALOG, id, &dialog, sizeof dialog);
}

// Every message of the table, each under its own id; FALSE when any one was
// refused.
inline BOOL PlatformRegisterMessages(std::span<const MESSAGETEMPLATE> messages) {
    BOOL all = TRUE;
    for (const MESSAGETEMPLATE& m : messages)
        if (!PlatformRegisterResource(RT_MESSAGE, m.id, m.pszText, static_cast<ULONG>(std::strlen(m.pszText))))
            all = FALSE;
    return all;
}
