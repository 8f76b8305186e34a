/*
 * Holds the main window's menu and two messages, and registers them with the linked-in images
 * under the ids that the frame, the dialogs and the help tables use. The help tables go in by the
 * same call, so start-up has one function to run for all of these.
 */
#include "monitor_resources.h"

#include "help_tables.h"
#include "product_logo.h"

extern const unsigned char embedded_orvmon_bmp[];
extern const unsigned long embedded_orvmon_bmp_size;

// The blanks in "~Drive  limits..." are two, as the menu has always had them.
const MENUTEMPLATE monitorMenu = {{
    {IDM_OPTIONS, MIS_TEXT | MIS_SUBMENU, 0, "~Options",
     {
         {IDM_DRIVELIMITS, MIS_TEXT, 0, "~Drive  limits...", {}},
         {IDM_PREFERENCES, MIS_TEXT, 0, "~Preferences...", {}},
     }},
    {IDM_HELP, MIS_SUBMENU | MIS_HELP, 0, "~Help",
     {
         {IDM_HELPCONTENTS, MIS_TEXT, 0, "~Contents", {}},
         {SC_HELPEXTENDED, MIS_SYSCOMMAND, 0, "~Overview", {}},
         {SC_HELPINDEX, MIS_SYSCOMMAND, 0, "~Index", {}},
         {-1, MIS_SEPARATOR, MIA_DISABLED, nullptr, {}},
         {IDM_HELPFORHELP, MIS_TEXT, 0, "~Help for help...", {}},
         {-1, MIS_SEPARATOR, MIA_DISABLED, nullptr, {}},
         {IDM_ABOUT, MIS_TEXT, 0, "~Product information", {}},
     }},
}};

namespace {

// Ids 350 and 351 only; 352 to 354 arrive in a second batch, so an id added here must not repeat
// one of those.
constexpr MESSAGETEMPLATE messages[] = {
    {MSG_HELPFAILED, "Failed to load help manager"},
    {MSG_MINIMUMRANGE, "Minimum size outside valid range"},
};

}  // namespace

void RegisterMonitorResources() {
    PlatformRegisterMenu(ID_MAIN, monitorMenu);
    // Menu and icon can share id 1 because each is registered as its own kind. The About box names
    // this icon as "#1" and the bitmap as "#104".
    PlatformRegisterResource(RT_POINTER, ID_MAIN, embedded_orvmon_bmp, embedded_orvmon_bmp_size);
    PlatformRegisterResource(RT_BITMAP, ID_PRODUCTBITMAP, embedded_orvane_logo_bmp, embedded_orvane_logo_bmp_size);
    PlatformRegisterMessages(messages);
    RegisterMonitorHelpTables();
}
