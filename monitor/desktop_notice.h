// Notices on the desktop for a check run by a timer, with no window to
// show them.
#pragma once

#include <string>
#include <vector>

struct DesktopNotice {
    std::string summary;  // host text
    std::string body;
};

// Sends each notice as critical, with the monitor's icon. "" when the
// notification service took them all; else why not, in a few words.
std::string SendDesktopNotices(const std::vector<DesktopNotice>& notices);
