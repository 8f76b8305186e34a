// A session bus of a test's own: a private dbus-daemon, and a
// notification service of the test's that records what it was sent.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves the declaration of environ to the program. The daemon below is started with this
// process's environment.
extern char** environ;

namespace notice_test {

// A session bus on a socket of its own, for the test's lifetime. It starts
// no services on demand: a notification server installed on this machine
// must not answer in place of the test's.
class PrivateBus {
public:
    // Returns once the daemon has printed its address, so a caller can connect at once. If a step
    // fails the address stays empty.
    PrivateBus() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "orvane-bus.XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        // Set only after mkdtemp succeeded; the destructor removes a directory only if this is not
        // empty.
        dir_ = tmpl;
        std::string config = dir_ + "/session.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:dir=" << dir_ << "</listen>"
                                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The daemon prints its address to standard output, which is the write end of the pipe
        // here.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // It says it cannot raise its descriptor limit where it may not.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::string configArg = "--config-file=" + config;
        char* argv[] = {const_cast<char*>("dbus-daemon"), configArg.data(), const_cast<char*>("--nofork"),
                        const_cast<char*>("--print-address"), nullptr};
        // posix_spawnp returns an error number on failure and may leave the pid undefined, so it
        // is set back to -1, the value the read loop and the destructor test for.
        if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its own write end. Otherwise the read below would wait forever if
        // the daemon ended without printing a line.
        close(out[1]);
        char c;
        while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
        close(out[0]);
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            // Waiting after the signal reaps the child and makes sure the daemon is gone before
            // its directory is removed.
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        // The error code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string dir_, address_;
};

struct Received {
    std::string app, icon, summary, body;
    // Stays -1 when the call carried no urgency hint, which sets it apart from urgency 0.
    int urgency = -1;
};

// Owns org.freedesktop.Notifications on the bus and answers Notify as a
// notification server does, keeping each call.
class NotificationService {
public:
    // A failed step returns early with ready_ still false and no thread started, so a test should
    // ask ready() before it relies on the service.
    explicit NotificationService(const std::string& address) {
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
            sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0)
            return;
        // The object is registered before the name is requested, so a client that sees the name
        // owned also finds Notify there. The last argument comes back to Notify as self.
        if (sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                     vtable, this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) < 0)
            return;
        ready_ = true;
        thread_ = std::thread([this] {
            while (!stop_) {
                // A positive result means something was handled and more may be queued, so it goes
                // round without waiting. Otherwise it waits at most 50,000 microseconds, which
                // bounds how long the destructor waits for stop_ to be seen.
                if (sd_bus_process(bus_, nullptr) > 0) continue;
                sd_bus_wait(bus_, 50'000);
            }
        });
    }
    ~NotificationService() {
        // The thread must have ended before the connection is closed, because its loop uses bus_
        // without a lock.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    bool ready() const { return ready_; }
    std::vector<Received> received() {
        // Calls arrive on the service's thread while the test reads, so the caller gets a copy
        // made under the lock.
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    static int Notify(sd_bus_message* m, void* self, sd_bus_error*) {
        Received r;
        const char *app, *icon, *summary, *body;
        uint32_t replaces;
        // The arguments have to be read in the order of the signature. The strings point into the
        // message, so they are copied into the record, whose urgency keeps its default.
        if (sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body) < 0) return -EINVAL;
        r = {app, icon, summary, body};
        // The list of actions is not kept, but it must be passed over to reach the hints behind
        // it.
        sd_bus_message_skip(m, "as");
        sd_bus_message_enter_container(m, 'a', "{sv}");
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key;
            sd_bus_message_read(m, "s", &key);
            uint8_t urgency;
            // Urgency is a byte inside a variant. Every other hint is skipped, because an entry
            // can be left only when its value has been consumed.
            if (std::string(key) == "urgency" && sd_bus_message_read(m, "v", "y", &urgency) >= 0) r.urgency = urgency;
            else sd_bus_message_skip(m, "v");
            sd_bus_message_exit_container(m);
        }
        sd_bus_message_exit_container(m);
        auto* service = static_cast<NotificationService*>(self);
        {
            std::lock_guard lock(service->mutex_);
            service->received_.push_back(r);
        }
        // The id returned is the number of calls so far: 1 for the first, and so never 0.
        return sd_bus_reply_method_return(m, "u", static_cast<uint32_t>(service->received_.size()));
    }
    static constexpr sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", Notify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };

    sd_bus* bus_ = nullptr;
    bool ready_ = false;
    // Atomic because the destructor sets it on one thread while the loop reads it on another.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Received> received_;
};

}  // namespace notice_test
