/*
 * Hands a batch of notices to the platform's notification call at once and returns its outcome as
 * text, empty on success.
 */
#include "desktop_notice.h"

#include "pmwp.h"

namespace {
constexpr const char* appName = "Orvane";
// The icon and desktop entry the package installs, by name.
constexpr const char* appId = "org.orvane.orvmon";
}  // namespace

std::string SendDesktopNotices(const std::vector<DesktopNotice>& notices) {
    std::vector<DESKTOPNOTICE> sent;
    sent.reserve(notices.size());
    // These entries only borrow the strings' buffers, so `notices` must stay unchanged until the
    // call returns.
    for (const DesktopNotice& n : notices) sent.push_back({n.summary.c_str(), n.body.c_str()});
    char why[256];
    if (PlatformNotifyDesktop(appName, appId, sent.data(), static_cast<ULONG>(sent.size()), why, sizeof why))
        return {};
    return why;
}
