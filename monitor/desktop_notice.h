// Notices on the desktop (org.freedesktop.Notifications on the user's
// session bus), for a check run by a timer with no window to show.
#pragma once

#include <string>
#include <vector>

struct DesktopNotice {
    std::string summary;  // host text
    std::string body;
};

// Sends each notice as critical (it stays until dismissed), with the
// monitor's icon. "" when the notification service took them all; else why
// not, in a few words: no session bus, no notification service answering
// within a few seconds.
std::string SendDesktopNotices(const std::vector<DesktopNotice>& notices);
