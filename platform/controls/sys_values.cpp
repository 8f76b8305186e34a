// WinQuerySysValue: the sizes of the platform's look and of the desktop.
#include "controls/look.h"
#include "core/driver.h"
#include "gpi/font.h"

using namespace platform;
using namespace platform::controls;

LONG WinQuerySysValue(HWND, LONG iSysValue) {
    Rect desk = driver() ? driver()->desktop() : Rect{0, 0, 1024, 768};
    // Title bars and menus are as tall as the default font needs.
    LONG row = gpi::default_font().height() + 8;
    switch (iSysValue) {
    case SV_CXSCREEN:
    case SV_CXFULLSCREEN:
        return desk.width();
    case SV_CYSCREEN:
        return desk.height();
    case SV_CYFULLSCREEN:
        return desk.height() - row;
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER:
        return look::size_border;
    case SV_CXBORDER:
    case SV_CYBORDER:
        return look::thin_border;
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME:
        return look::dialog_border;
    case SV_CYTITLEBAR:
    case SV_CYMENU:
    case SV_CXMINMAXBUTTON:
    case SV_CYMINMAXBUTTON:
        return row;
    case SV_CXICON:
    case SV_CYICON:
    case SV_CXPOINTER:
    case SV_CYPOINTER:
        return 32;
    case SV_CXVSCROLL:
    case SV_CYHSCROLL:
        return 16;
    default:
        return 0;
    }
}
