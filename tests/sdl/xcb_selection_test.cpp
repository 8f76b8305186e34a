// The X driver's selections with another program (xclip) on a private X
// server: texts of every size cross both ways, a large one a piece at a
// time (INCR), in UTF-8.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "drivers/xcb/xcb_driver.h"
#include "sdl_fixture.h"

namespace sdl_test {
namespace {

class XcbSelection : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xclip"})
            if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed";
        x = std::make_unique<XServer>();
        ASSERT_TRUE(x->running()) << x->log();
        const char* had = getenv("DISPLAY");
        display_before = had ? had : "";
        setenv("DISPLAY", x->name().c_str(), 1);
        std::string error;
        driver = platform::make_xcb_driver(error);
        ASSERT_TRUE(driver) << error;
    }
    void TearDown() override {
        driver.reset();
        if (display_before.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display_before.c_str(), 1);
    }
    // Runs `command` while the driver answers the server, as the window
    // thread's loop would.
    std::string while_pumping(const std::string& command) {
        std::atomic<bool> done{false};
        std::thread pump([&] {
            while (!done) {
                platform::HostEvent e;
                while (driver->poll_event(e)) {
                }
                usleep(1000);
            }
        });
        std::string out = x->run(command);
        done = true;
        pump.join();
        return out;
    }
    std::string file_of(const std::string& text) {
        std::string path = ::testing::TempDir() + "xcb_selection_text-" + std::to_string(getpid());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::unique_ptr<XServer> x;
    std::unique_ptr<platform::Driver> driver;
    std::string display_before;
};

std::string text_of(size_t bytes) {
    std::string t;
    while (t.size() < bytes) t += "Gr\xC3\xBC" "n line " + std::to_string(t.size()) + "\n";
    return t;
}

TEST_F(XcbSelection, OurTextReachesAnotherProgramWholeAtAnySize) {
    struct Case {
        const char* selection;
        size_t bytes;
    } cases[] = {{"clipboard", 20}, {"primary", 20}, {"clipboard", 1 << 20}, {"primary", 600 * 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selection) + " " + std::to_string(c.bytes));
        std::string text = text_of(c.bytes);
        if (c.selection == std::string("primary"))
            driver->set_primary_selection(text);
        else
            driver->set_clipboard_text(text);
        std::string got = while_pumping(std::string("xclip -o -selection ") + c.selection + " -t UTF8_STRING");
        EXPECT_EQ(got.size(), text.size());
        EXPECT_TRUE(got == text);
        // What a reader that knows no UTF-8 gets.
        if (c.bytes == 20) {
            std::string latin1 = while_pumping(std::string("xclip -o -selection ") + c.selection + " -t STRING");
            EXPECT_EQ(latin1.substr(0, 5), "Gr\xFCn ");
        }
    }
}

TEST_F(XcbSelection, AnotherProgramsTextIsReadWholeAtAnySize) {
    for (size_t bytes : {size_t{20}, size_t{6} << 20}) {
        SCOPED_TRACE(bytes);
        std::string text = text_of(bytes);
        // xclip hands over more than a request holds a piece at a time. It
        // takes the clipboard once it has gone into the background, and the
        // last round's may still hold it.
        unsigned long before = x->selection_owner("CLIPBOARD");
        x->run("xclip -i -selection clipboard -loops 1 > /dev/null < " + file_of(text));
        auto until = after_ms(10000);
        unsigned long owner = 0;
        while (((owner = x->selection_owner("CLIPBOARD")) == 0 || owner == before) &&
               std::chrono::steady_clock::now() < until)
            usleep(2000);
        ASSERT_NE(owner, before) << "xclip never took the clipboard";
        std::string got = driver->clipboard_text();
        EXPECT_EQ(got.size(), text.size());
        EXPECT_TRUE(got == text);
    }
}

TEST_F(XcbSelection, NobodysClipboardIsEmptyAndOursIsReadWithoutTheServer) {
    EXPECT_EQ(driver->clipboard_text(), "");
    driver->set_clipboard_text("ours");
    EXPECT_EQ(driver->clipboard_text(), "ours");
}

}  // namespace
}  // namespace sdl_test
