// The monitor's action bar as the real frame builds it from resource 1:
// every item's id, style, attribute and text, and each mnemonic reaching
// the command it names.
#include <string>
#include <vector>

#include "monitor_fixture.h"
#include "monitor_resources.h"
#include "pmctl.h"
#include "testing/message_log.h"

using namespace monitor_test;

namespace {

// The mnemonic is what the key test presses; it is not read back from the menu, so items_of()
// leaves it 0 and same() does not compare it.
struct Item {
    USHORT id;
    USHORT style, attribute;
    std::string text;
    char mnemonic;  // 0 for none
};

struct Menu {
    Item item;
    std::vector<Item> submenu;
};

constexpr USHORT separator = 0xFFFF;

// Order matters here: the items are compared with the real menus position by position.
const Menu expected[] = {
    {{10, MIS_TEXT | MIS_SUBMENU, 0, "~Options", 'o'},
     {
         {103, MIS_TEXT, 0, "~Drive  limits...", 'd'},
         {102, MIS_TEXT, 0, "~Preferences...", 'p'},
     }},
    {{20, MIS_SUBMENU | MIS_HELP, 0, "~Help", 'h'},
     {
         {23, MIS_TEXT, 0, "~Contents", 'c'},
         {SC_HELPEXTENDED, MIS_SYSCOMMAND, 0, "~Overview", 'o'},
         {SC_HELPINDEX, MIS_SYSCOMMAND, 0, "~Index", 'i'},
         {separator, MIS_SEPARATOR, MIA_DISABLED, "", 0},
         {21, MIS_TEXT, 0, "~Help for help...", 'h'},
         {separator, MIS_SEPARATOR, MIA_DISABLED, "", 0},
         {104, MIS_TEXT, 0, "~Product information", 'p'},
     }},
};

// Positions are turned into ids first, as the item and text queries take an id. FALSE keeps the
// lookup in this menu and out of its submenus.
std::vector<Item> items_of(HWND menu) {
    std::vector<Item> out;
    LONG count = LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr));
    for (LONG i = 0; i < count; ++i) {
        USHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(static_cast<USHORT>(i)), nullptr));
        MENUITEM mi{};
        WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), &mi);
        char text[64] = "";
        // Both separators of the Help menu share one id and have no text, so they keep the empty
        // string the table expects.
        if (id != separator) WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), text);
        out.push_back({id, mi.afStyle, mi.afAttribute, text, 0});
    }
    return out;
}

class MenuTest : public MonitorTest {
protected:
    MenuTest() {
        // The resources must be registered before the frame is created, because FCF_MENU makes the
        // frame load its action bar from the resource ID_MAIN.
        RegisterMonitorResources();
        WinRegisterClass(session.hab(), "MenuClient", MenuClientProc, 0, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                      FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "MenuClient", "Orvane", 0, 0, ID_MAIN, &client);
        session.run_until_idle();
    }
    static MRESULT MenuClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        // Returning TRUE has the frame clear the client area, so this window needs no painting of
        // its own.
        if (msg == WM_ERASEBACKGROUND) return MRFROMLONG(TRUE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    HWND frame = 0, client = 0;
};

bool same(const Item& a, const Item& b) {
    return a.id == b.id && a.style == b.style && a.attribute == b.attribute && a.text == b.text;
}

TEST_F(MenuTest, TheActionBarHoldsEveryItemOfTheTable) {
    HWND bar = WinWindowFromID(frame, FID_MENU);
    ASSERT_TRUE(bar);
    std::vector<Item> top = items_of(bar);
    // The size checks are fatal because the loops index the table with the real menu's positions;
    // an extra item would read past its end.
    ASSERT_EQ(top.size(), std::size(expected));
    for (size_t i = 0; i < top.size(); ++i) {
        EXPECT_TRUE(same(top[i], expected[i].item)) << expected[i].item.text;
        MENUITEM mi{};
        WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(top[i].id, FALSE), &mi);
        std::vector<Item> sub = items_of(mi.hwndSubMenu);
        ASSERT_EQ(sub.size(), expected[i].submenu.size()) << expected[i].item.text;
        for (size_t j = 0; j < sub.size(); ++j)
            EXPECT_TRUE(same(sub[j], expected[i].submenu[j]))
                << expected[i].submenu[j].text << ": got id " << sub[j].id << " style " << sub[j].style
                << " attribute " << sub[j].attribute << " \"" << sub[j].text << "\"";
    }
}

TEST_F(MenuTest, EachMnemonicChoosesItsItem) {
    using namespace platform::testing;
    MessageLog log;
    log.watch(client);
    log.watch(frame);
    log.only({WM_COMMAND, WM_SYSCOMMAND});
    // Alt with the menu's letter opens the submenu, then the item's letter alone chooses in it.
    // Both steps are needed, since letters recur: p is 102 under Options but 104 under Help.
    for (const Menu& m : expected) {
        for (const Item& it : m.submenu) {
            if (!it.mnemonic) continue;
            SCOPED_TRACE(it.text);
            // Without this the commands of earlier items would still be in the log and the
            // one-message comparison would fail from the second item on.
            log.clear();
            session.key(client, 0, static_cast<uint8_t>(m.item.mnemonic), platform::mod_alt);
            session.key(client, 0, static_cast<uint8_t>(it.mnemonic));
            session.run_until_idle();
            // An item with MIS_SYSCOMMAND posts WM_SYSCOMMAND in place of WM_COMMAND, as Overview
            // and Index do with their SC_ ids.
            ULONG want = it.style & MIS_SYSCOMMAND ? WM_SYSCOMMAND : WM_COMMAND;
            MPARAM by_key = MPFROM2SHORT(CMDSRC_MENU, FALSE);
            // Exactly one posted message may be in the log, addressed to the frame. Sent messages
            // are left out, so the frame passing the command on to its client does not count. The
            // second parameter must name a menu as the source and the keyboard, not the pointer,
            // as the means.
            EXPECT_TRUE(same_sequence(log.via(platform::core::Via::posted),
                                      {{frame, want, posted | mp1_short1 | mp2, it.id, by_key}}));
        }
    }
}

}  // namespace
