// Desktop notices over the session bus, with sd-bus: small, and on every
// machine that runs systemd already. libsystemd is loaded at the first
// notice, so a program that sends none never maps it.
#include <dlfcn.h>
#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "pmwp.h"

namespace {

// The calls made here, found in libsystemd.so.0.
struct SdBus {
    // decltype takes just the types from the header, so these members add no link-time need for
    // the library.
    decltype(&::sd_bus_open_user) open_user = nullptr;
    decltype(&::sd_bus_flush_close_unref) flush_close_unref = nullptr;
    decltype(&::sd_bus_message_new_method_call) new_method_call = nullptr;
    decltype(&::sd_bus_message_append) append = nullptr;
    decltype(&::sd_bus_message_open_container) open_container = nullptr;
    decltype(&::sd_bus_message_close_container) close_container = nullptr;
    decltype(&::sd_bus_message_unref) message_unref = nullptr;
    decltype(&::sd_bus_call) call = nullptr;
    decltype(&::sd_bus_error_free) error_free = nullptr;
    decltype(&::sd_bus_error_is_set) error_is_set = nullptr;
};

// F is deduced from the member passed in, so the pointer gets the type the header declares. A
// missing symbol gives false, which ends the && chain in LoadSdBus.
template <typename F>
bool Find(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

// Null when the library or one of its calls is not there.
const SdBus* LoadSdBus() {
    static SdBus bus;
    static bool loaded = false;
    static std::once_flag once;
    // Runs once for all threads. A failure is remembered too, so later notices do not search
    // again. The handle is not closed, which keeps the pointers in bus valid.
    std::call_once(once, [] {
        void* lib = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        loaded = Find(lib, "sd_bus_open_user", bus.open_user) &&
                 Find(lib, "sd_bus_flush_close_unref", bus.flush_close_unref) &&
                 Find(lib, "sd_bus_message_new_method_call", bus.new_method_call) &&
                 Find(lib, "sd_bus_message_append", bus.append) &&
                 Find(lib, "sd_bus_message_open_container", bus.open_container) &&
                 Find(lib, "sd_bus_message_close_container", bus.close_container) &&
                 Find(lib, "sd_bus_message_unref", bus.message_unref) && Find(lib, "sd_bus_call", bus.call) &&
                 Find(lib, "sd_bus_error_free", bus.error_free) &&
                 Find(lib, "sd_bus_error_is_set", bus.error_is_set);
    });
    // One missing call is enough for null, so no caller gets a half-filled table.
    return loaded ? &bus : nullptr;
}

constexpr uint8_t urgencyCritical = 2;
// A service that is there answers at once; one that is started on demand
// by the bus may take a moment.
constexpr uint64_t answerMicroseconds = 5'000'000;

// The error's own message wins when there is one; otherwise rc, a negative errno as sd-bus returns
// it, is turned positive for strerror.
std::string Reason(const SdBus& sd, const char* what, int rc, const sd_bus_error* error) {
    std::string why = what;
    if (error && sd.error_is_set(error) && error->message) why += std::string(": ") + error->message;
    else why += std::string(": ") + std::strerror(-rc);
    return why;
}

// Writes the arguments in the order of Notify's signature, susssasa{sv}i. A step runs only if the
// one before succeeded, so rc keeps the first failure.
int AppendNotice(const SdBus& sd, sd_bus_message* m, PCSZ appName, PCSZ appId, const DESKTOPNOTICE& notice) {
    // 0u replaces no earlier notice, appId goes in as the icon, and the last 0 is the element
    // count of an empty action list.
    int rc = sd.append(m, "susssas", appName, 0u, appId, notice.pszSummary ? notice.pszSummary : "",
                       notice.pszBody ? notice.pszBody : "", 0);
    if (rc >= 0) rc = sd.open_container(m, 'a', "{sv}");
    // A variant names its own type before its value: "y" for a byte here, "s" for a string below.
    if (rc >= 0) rc = sd.append(m, "{sv}", "urgency", "y", urgencyCritical);
    if (rc >= 0) rc = sd.append(m, "{sv}", "desktop-entry", "s", appId);
    if (rc >= 0) rc = sd.close_container(m);
    // -1: as long as the server likes, which for critical is until dismissed.
    if (rc >= 0) rc = sd.append(m, "i", -1);
    return rc;
}

// Returns an empty string on success, else the reason; the loop in PlatformNotifyDesktop goes on
// only while it is empty.
std::string Send(const SdBus& sd, sd_bus* bus, PCSZ appName, PCSZ appId, const DESKTOPNOTICE& notice) {
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int rc = sd.new_method_call(bus, &call, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                "org.freedesktop.Notifications", "Notify");
    if (rc >= 0) rc = AppendNotice(sd, call, appName, appId, notice);
    std::string why;
    if (rc < 0) why = Reason(sd, "cannot make the notification", rc, nullptr);
    else if ((rc = sd.call(bus, call, answerMicroseconds, &error, &reply)) < 0)
        why = Reason(sd, "no notification service answers", rc, &error);
    // Success and failure both come through here. The message is already copied into why, and
    // unref accepts the null left by a step that did not run.
    sd.error_free(&error);
    sd.message_unref(reply);
    sd.message_unref(call);
    return why;
}

}  // namespace

BOOL PlatformNotifyDesktop(PCSZ pszAppName, PCSZ pszAppId, const DESKTOPNOTICE* notices, ULONG count, PSZ pszWhy,
                           ULONG cbWhy) {
    std::string why;
    // With nothing to send, the library is not loaded and the result is success.
    const SdBus* loaded = count && notices ? LoadSdBus() : nullptr;
    if (count && notices && !loaded) {
        why = "no libsystemd to reach the session bus";
    } else if (count && notices) {
        const SdBus& sd = *loaded;
        sd_bus* bus = nullptr;
        if (int rc = sd.open_user(&bus); rc < 0) {
            why = Reason(sd, "no session bus", rc, nullptr);
        } else {
            // One connection serves all notices. The first failure ends the loop, so a silent
            // service costs one wait of five seconds, not one per notice.
            for (ULONG i = 0; i < count && why.empty(); ++i)
                why = Send(sd, bus, pszAppName ? pszAppName : "", pszAppId ? pszAppId : "", notices[i]);
            sd.flush_close_unref(bus);
        }
    }
    // Cut to fit and terminated: with cbWhy 8, "no session bus" arrives as "no sess". Success
    // writes an empty string.
    if (pszWhy && cbWhy) std::snprintf(pszWhy, cbWhy, "%s", why.c_str());
    return why.empty();
}
