// Desktop notices over the session bus, with sd-bus: small, and on every
// machine that runs systemd already.
#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "pmwp.h"

namespace {

constexpr uint8_t urgencyCritical = 2;
// A service that is there answers at once; one that is started on demand
// by the bus may take a moment.
constexpr uint64_t answerMicroseconds = 5'000'000;

std::string Reason(const char* what, int rc, const sd_bus_error* error) {
    std::string why = what;
    if (error && sd_bus_error_is_set(error) && error->message) why += std::string(": ") + error->message;
    else why += std::string(": ") + std::strerror(-rc);
    return why;
}

int AppendNotice(sd_bus_message* m, PCSZ appName, PCSZ appId, const DESKTOPNOTICE& notice) {
    int rc = sd_bus_message_append(m, "susssas", appName, 0u, appId, notice.pszSummary ? notice.pszSummary : "",
                                   notice.pszBody ? notice.pszBody : "", 0);
    if (rc >= 0) rc = sd_bus_message_open_container(m, 'a', "{sv}");
    if (rc >= 0) rc = sd_bus_message_append(m, "{sv}", "urgency", "y", urgencyCritical);
    if (rc >= 0) rc = sd_bus_message_append(m, "{sv}", "desktop-entry", "s", appId);
    if (rc >= 0) rc = sd_bus_message_close_container(m);
    // -1: as long as the server likes, which for critical is until dismissed.
    if (rc >= 0) rc = sd_bus_message_append(m, "i", -1);
    return rc;
}

std::string Send(sd_bus* bus, PCSZ appName, PCSZ appId, const DESKTOPNOTICE& notice) {
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int rc = sd_bus_message_new_method_call(bus, &call, "org.freedesktop.Notifications",
                                            "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                            "Notify");
    if (rc >= 0) rc = AppendNotice(call, appName, appId, notice);
    std::string why;
    if (rc < 0) why = Reason("cannot make the notification", rc, nullptr);
    else if ((rc = sd_bus_call(bus, call, answerMicroseconds, &error, &reply)) < 0)
        why = Reason("no notification service answers", rc, &error);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    return why;
}

}  // namespace

BOOL PlatformNotifyDesktop(PCSZ pszAppName, PCSZ pszAppId, const DESKTOPNOTICE* notices, ULONG count, PSZ pszWhy,
                           ULONG cbWhy) {
    std::string why;
    if (count && notices) {
        sd_bus* bus = nullptr;
        if (int rc = sd_bus_open_user(&bus); rc < 0) {
            why = Reason("no session bus", rc, nullptr);
        } else {
            for (ULONG i = 0; i < count && why.empty(); ++i)
                why = Send(bus, pszAppName ? pszAppName : "", pszAppId ? pszAppId : "", notices[i]);
            sd_bus_flush_close_unref(bus);
        }
    }
    if (pszWhy && cbWhy) std::snprintf(pszWhy, cbWhy, "%s", why.c_str());
    return why.empty();
}
