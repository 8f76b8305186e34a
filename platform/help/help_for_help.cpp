// Help for help: the help window's own panels, in the library format, so
// they read and behave like every other panel.
#include "help/help_for_help.h"

#include <cstdio>
#include <cstdlib>

namespace platform::help {

namespace {

constexpr const char* text = R"(
:h1 res=1.Using help
:i1.help window
:p.This window shows the help of the program you are using. Each topic
is a page of text; a topic can lead to others through its
:link reftype=hd res=3.links:elink.&colon. the underlined words in blue.
:p.To find a topic, use the buttons at the top of the window:
:dl.
:dt.Contents
:dd.Every topic of the program, in the order of its chapters. Choose one
and press Enter, or click it.
:dt.Index
:dd.Words that the topics are about, in alphabetical order. Type the
first letters of a word to go to it.
:dt.Search
:dd.Type one or more words: the list shows every topic that holds all of
them, the most fitting first.
:dt.Previous
:dd.Back to what you saw before, one step at a time.
:edl.
:p.The keyboard does all of this too: see
:link reftype=hd res=2.Keys of the help window:elink..
:p.You can keep the help window open beside the program while you work,
move it and change its size as you like. Esc closes it.

:h1 res=2.Keys of the help window
:i1.keys of the help window
:dl.
:dt.F1
:dd.This help about the help window.
:dt.Tab, Shift+Tab
:dd.Go to the next or the previous link, or choose in a list.
:dt.Enter
:dd.Follow the chosen link, or open the topic chosen in a list.
:dt.Backspace, Alt+Left
:dd.Previous: back to the topic or list you saw before. In the Index and in
Search, Backspace first takes back the letters you typed.
:dt.Up, Down
:dd.Scroll the text a line, or choose the next or the previous entry of a list.
:dt.Page Up, Page Down
:dd.Scroll a page.
:dt.Home, End
:dd.Go to the start or the end.
:dt.Alt+C
:dd.Contents.
:dt.Alt+I
:dd.Index. Type the first letters of a word to go to it.
:dt.Alt+S, Ctrl+F
:dd.Search. Type words; Enter opens the marked topic.
:dt.Alt+P
:dd.Previous.
:dt.Alt+U
:dd.This help.
:dt.Ctrl+Plus, Ctrl+Minus
:dd.Larger or smaller text; Ctrl+0 brings back the normal size.
:dt.Esc
:dd.Close the help window.
:edl.
:p.The mouse: click a link to follow it, click a topic in a list to open
it, and turn the wheel to scroll.

:h1 res=3.Links
:i1.links
:p.Words shown in blue and underlined are links: they lead to another
topic that tells more. Click one, or press Tab until it is marked and then
Enter. To come back, press Backspace or click :hp2.Previous:ehp2..
:p.See also :link reftype=hd res=1.Using help:elink..
)";

}  // namespace

// The text is parsed on the first call and the result kept in a static, so later calls cost
// nothing and the reference stays good while the program runs. The initialisation of a local
// static runs once even when several threads arrive together.
const Library& help_for_help() {
    static const Library library = [] {
        ParseResult r = parse_library(text);
        if (!r.library) {
            // Only a change to the text above can get here, and its tests
            // would fail first.
            std::fprintf(stderr, "help for help, line %d: %s\n", r.error.line, r.error.what.c_str());
            // There is no library to return a reference to, so the program stops after naming the
            // line and the fault.
            std::abort();
        }
        // Moved out of the local result, which ends with this lambda; the panels are not copied.
        return std::move(*r.library);
    }();
    return library;
}

}  // namespace platform::help
