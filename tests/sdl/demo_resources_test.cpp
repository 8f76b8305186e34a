// The demo's menus and dialog give every mnemonic to one item only, so each
// letter does what it shows.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "demo_resources.h"

namespace sdl_test {
namespace {

// The mnemonic letters of the texts that have one, lower case.
std::string mnemonics(const std::vector<const char*>& texts) {
    std::string out;
    for (const char* t : texts)
        if (const char* m = t ? std::strchr(t, '~') : nullptr; m && m[1])
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(m[1])));
    return out;
}

std::string duplicates(const std::string& letters) {
    std::string twice;
    for (size_t i = 0; i < letters.size(); ++i)
        if (letters.find(letters[i], i + 1) != std::string::npos) twice += letters[i];
    return twice;
}

void check_menu(const std::vector<MENUITEMTEMPLATE>& items, const std::string& where) {
    std::vector<const char*> texts;
    for (const MENUITEMTEMPLATE& it : items) {
        texts.push_back(it.pszText);
        if (!it.submenu.empty()) check_menu(it.submenu, where + " > " + (it.pszText ? it.pszText : "?"));
    }
    EXPECT_EQ(duplicates(mnemonics(texts)), "") << where;
}

TEST(DemoResources, EveryMnemonicIsUniqueInItsMenuAndInTheDialog) {
    check_menu(demo::mainMenu.items, "the action bar");
    std::vector<const char*> texts;
    for (const DLGITEMTEMPLATE& c : demo::controlsDialog.items) texts.push_back(c.pszText);
    EXPECT_EQ(duplicates(mnemonics(texts)), "") << "the dialog";
}

}  // namespace
}  // namespace sdl_test
