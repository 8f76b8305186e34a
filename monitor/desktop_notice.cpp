#include "desktop_notice.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr const char* appName = "Orvane";
// The icon and desktop entry the package installs, by name.
constexpr const char* appId = "org.orvane.orvmon";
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

int AppendNotice(sd_bus_message* m, const DesktopNotice& notice) {
    int rc = sd_bus_message_append(m, "susssas", appName, 0u, appId, notice.summary.c_str(), notice.body.c_str(), 0);
    if (rc >= 0) rc = sd_bus_message_open_container(m, 'a', "{sv}");
    if (rc >= 0) rc = sd_bus_message_append(m, "{sv}", "urgency", "y", urgencyCritical);
    if (rc >= 0) rc = sd_bus_message_append(m, "{sv}", "desktop-entry", "s", appId);
    if (rc >= 0) rc = sd_bus_message_close_container(m);
    // -1: as long as the server likes, which for critical is until dismissed.
    if (rc >= 0) rc = sd_bus_message_append(m, "i", -1);
    return rc;
}

std::string Send(sd_bus* bus, const DesktopNotice& notice) {
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int rc = sd_bus_message_new_method_call(bus, &call, "org.freedesktop.Notifications",
                                            "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                            "Notify");
    if (rc >= 0) rc = AppendNotice(call, notice);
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

std::string SendDesktopNotices(const std::vector<DesktopNotice>& notices) {
    if (notices.empty()) return {};
    sd_bus* bus = nullptr;
    if (int rc = sd_bus_open_user(&bus); rc < 0) return Reason("no session bus", rc, nullptr);
    std::string why;
    for (const DesktopNotice& notice : notices) {
        why = Send(bus, notice);
        if (!why.empty()) break;
    }
    sd_bus_flush_close_unref(bus);
    return why;
}
