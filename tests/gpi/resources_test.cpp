// The program's resource registry and its message table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/resources.h"
#include "pmgpi.h"

namespace {

TEST(Messages, LoadCopiesAtMostOneLessThanTheBufferAndANul) {
    static const std::string longer(100, 'x');
    // At 79 characters this just fits a buffer of 80 with its NUL, the boundary between a full
    // copy and a cut one.
    static const std::string exact(79, 'y');
    static const char plain[] = "Error copying file.";
    PlatformRegisterResource(RT_MESSAGE, 9001, longer.data(), ULONG(longer.size()));
    PlatformRegisterResource(RT_MESSAGE, 9002, exact.data(), ULONG(exact.size()));
    // The registered length leaves out the NUL, so the loader has to add its own terminator.
    PlatformRegisterResource(RT_MESSAGE, 9003, plain, ULONG(std::strlen(plain)));
    struct Case {
        ULONG id;
        LONG cch;
        LONG copied;
    } cases[] = {{9001, 80, 79}, {9002, 80, 79}, {9003, 80, 19}, {9003, 10, 9}, {9003, 1, 0}, {9999, 80, 0}};
    for (Case k : cases) {
        char buf[128];
        // The marker shows how far the call writes. The highest index checked is 79 + 1 = 80, well
        // inside the 128 bytes.
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(WinLoadMessage(0, NULLHANDLE, k.id, k.cch, buf), k.copied) << k.id << "/" << k.cch;
        EXPECT_EQ(buf[k.copied], '\0') << k.id << "/" << k.cch;
        EXPECT_EQ(buf[k.copied + 1], '#') << "nothing beyond the NUL";
    }
    char buf[80] = "old";
    EXPECT_EQ(WinLoadMessage(0, NULLHANDLE, 9999, 80, buf), 0);
    EXPECT_STREQ(buf, "") << "a missing message leaves an empty string";
    // With no room even for the NUL the result is 0, although message 9001 exists.
    EXPECT_EQ(WinLoadMessage(0, NULLHANDLE, 9001, 0, buf), 0);
}

TEST(Resources, FoundByTypeAndIdInTheProgramsOwnModuleOnly) {
    // The registry hands back the very pointer it was given, so registered data must outlive every
    // lookup; hence static arrays.
    static const unsigned char menu[] = {1, 2, 3};
    static const unsigned char bitmap[] = {4, 5};
    platform::core::register_resource(RT_MENU, 1, menu, sizeof menu);
    // The same id under another type is a separate entry and must not displace the menu.
    platform::core::register_resource(RT_BITMAP, 1, bitmap, sizeof bitmap);
    const platform::core::Resource* r = platform::core::find_resource(NULLHANDLE, RT_MENU, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data, menu);
    EXPECT_EQ(r->size, 3u);
    EXPECT_EQ(platform::core::find_resource(NULLHANDLE, RT_BITMAP, 1)->data, bitmap);
    EXPECT_EQ(platform::core::find_resource(NULLHANDLE, RT_DIALOG, 1), nullptr);
    // The entries were registered without a module, so asking for them under module 7 finds
    // nothing.
    EXPECT_EQ(platform::core::find_resource(7, RT_MENU, 1), nullptr);
    // A later registration of the same type and id replaces the earlier.
    platform::core::register_resource(RT_MENU, 1, bitmap, sizeof bitmap);
    EXPECT_EQ(platform::core::find_resource(NULLHANDLE, RT_MENU, 1)->data, bitmap);
}

}  // namespace
