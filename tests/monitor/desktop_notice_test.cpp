// The notices of --check --notify as a notification server receives them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "desktop_notice.h"
#include "notification_service.h"

using namespace notice_test;

namespace {

class DesktopNotices : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v dbus-daemon >/dev/null") != 0) GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon gave no address";
        // The text is copied at once because setenv() may invalidate the pointer getenv()
        // returned. The optional keeps an unset variable apart from one set to an empty string, so
        // TearDown can tell whether to set or unset it.
        const char* kept = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (kept) keptAddress = kept;
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    }
    void TearDown() override {
        if (keptAddress) setenv("DBUS_SESSION_BUS_ADDRESS", keptAddress->c_str(), 1);
        else unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    PrivateBus bus;
    std::optional<std::string> keptAddress;
};

TEST_F(DesktopNotices, EachNoticeReachesTheServiceAsCriticalWithTheMonitorsIcon) {
    // The service listens on the same private bus the environment now names, and it must be ready
    // before anything is sent, or the send would find nobody to answer. An empty result means
    // success.
    NotificationService service(bus.address());
    ASSERT_TRUE(service.ready());
    EXPECT_EQ(SendDesktopNotices(
                  {{"Remaining space on drive D is 1.20 GiB", "D: /mnt/data: 1.20 GiB free, minimum 2.00 GiB"},
                   {"Remaining space on drive E is 10.0 MiB", "E: 10.0 MiB free, minimum 20.0 MiB"}}),
              "");
    std::vector<Received> got = service.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].summary, "Remaining space on drive D is 1.20 GiB");
    EXPECT_EQ(got[0].body, "D: /mnt/data: 1.20 GiB free, minimum 2.00 GiB");
    EXPECT_EQ(got[0].urgency, 2) << "critical";
    EXPECT_EQ(got[0].icon, "org.orvane.orvmon");
    EXPECT_EQ(got[0].app, "Orvane");
    EXPECT_EQ(got[1].summary, "Remaining space on drive E is 10.0 MiB");
}

TEST_F(DesktopNotices, NoServiceOrNoBusIsToldInAFewWords) {
    EXPECT_EQ(SendDesktopNotices({}), "") << "nothing to send needs no bus";
    // The private bus runs but no service has joined it, so connecting works and the call fails.
    // rfind() with position 0 tests for a prefix, leaving the detail after the colon free.
    std::string why = SendDesktopNotices({{"s", "b"}});
    EXPECT_EQ(why.rfind("no notification service answers: ", 0), 0u) << why;
    // Nothing listens at this path, so the connection itself fails. The call must read the
    // variable anew, not reuse the bus reached above.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    why = SendDesktopNotices({{"s", "b"}});
    EXPECT_EQ(why.rfind("no session bus: ", 0), 0u) << why;
}

}  // namespace
