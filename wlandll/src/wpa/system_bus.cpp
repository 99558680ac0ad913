#include "wpa/system_bus.h"

#include <sys/stat.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

namespace wpa {

namespace {

constexpr char kNmService[] = "org.freedesktop.NetworkManager";
constexpr char kNmPath[] = "/org/freedesktop/NetworkManager";
constexpr char kNmDevice[] = "org.freedesktop.NetworkManager.Device";
constexpr char kNmUnknownDevice[] = "org.freedesktop.NetworkManager.UnknownDevice";
constexpr char kSupplicantService[] = "fi.w1.wpa_supplicant1";
constexpr char kSupplicantPath[] = "/fi/w1/wpa_supplicant1";

constexpr char kOwnerMatch[] =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.freedesktop.NetworkManager'";
constexpr char kDeviceMatch[] =
    "type='signal',sender='org.freedesktop.NetworkManager',"
    "path_namespace='/org/freedesktop/NetworkManager',"
    "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "arg0='org.freedesktop.NetworkManager.Device'";
constexpr char kDeviceAddedMatch[] =
    "type='signal',sender='org.freedesktop.NetworkManager',path='/org/freedesktop/NetworkManager',"
    "interface='org.freedesktop.NetworkManager',member='DeviceAdded'";
constexpr char kDeviceRemovedMatch[] =
    "type='signal',sender='org.freedesktop.NetworkManager',path='/org/freedesktop/NetworkManager',"
    "interface='org.freedesktop.NetworkManager',member='DeviceRemoved'";

// A busy manager must not hold the adapter's poll for the bus's default 25 s.
constexpr uint64_t kCallTimeoutUs = 1'000'000;
// A system bus that is gone is tried again at most this often; the first try after losing a
// working connection is at once, so a restarted bus is followed without a pause.
constexpr auto kReconnectInterval = std::chrono::seconds(2);
// The manager's device state that means it leaves the device alone.
constexpr uint32_t kNmStateUnmanaged = 10;

// A system without a system bus (a container, a namespace of its own) is told by one look at
// the bus's socket rather than by a connection attempt every few seconds.
bool DefaultBusMissing() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return false;  // whatever it names is tried
    }
    struct stat st {};
    return ::stat("/run/dbus/system_bus_socket", &st) != 0 && errno == ENOENT;
}

class Reply {
public:
    Reply() = default;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply() {
        sd_bus_message_unref(message_);
        sd_bus_error_free(&error_);
    }
    sd_bus_message** out() { return &message_; }
    sd_bus_message* get() const { return message_; }
    sd_bus_error* error() { return &error_; }

private:
    sd_bus_message* message_ = nullptr;
    sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// What the manager said about one interface. Asked once per manager start, device
// appearance or removal; kept up to date by the device's change signals in between.
struct Device {
    bool known = false;
    std::string path;  // empty: the manager has no such device, or did not answer
    bool managed = false;
    // A manager that did not answer is asked again from then on, not at every poll.
    std::optional<std::chrono::steady_clock::time_point> retryAt;
};

// The one connection and the view kept on it. Signals are taken off the connection when a
// question comes, without waiting, so no thread of its own is needed.
class Watch {
public:
    Watch() = default;
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch() { Disconnect(); }

    bool Runs() {
        std::lock_guard lock(mutex_);
        return Refresh() && managerRuns_;
    }

    bool Manages(const std::string& interfaceName) {
        std::lock_guard lock(mutex_);
        if (!Refresh() || !managerRuns_) {
            return false;
        }
        Device& device = Lookup(interfaceName);
        return !device.path.empty() && device.managed;
    }

    bool SetManages(const std::string& interfaceName, bool managed) {
        std::lock_guard lock(mutex_);
        if (!Refresh() || !managerRuns_) {
            return false;
        }
        const std::string path = Lookup(interfaceName).path;
        if (path.empty()) {
            return false;
        }
        Reply reply;
        if (sd_bus_set_property(bus_, kNmService, path.c_str(), kNmDevice, "Managed", reply.error(),
                                "b", managed ? 1 : 0) < 0) {
            CheckOpen();
            return false;
        }
        // Signals the manager sent before it answered are older than the answer; they may
        // also have ended the manager or the connection, and with them the device record.
        Drain();
        const auto device = devices_.find(interfaceName);
        if (device != devices_.end() && device->second.path == path) {
            device->second.managed = managed;
        }
        return true;
    }

    bool AddToSupplicant(const std::string& interfaceName) {
        std::lock_guard lock(mutex_);
        if (!Refresh()) {
            return false;
        }
        Reply existing;
        if (sd_bus_call_method(bus_, kSupplicantService, kSupplicantPath, kSupplicantService,
                               "GetInterface", existing.error(), existing.out(), "s",
                               interfaceName.c_str()) >= 0) {
            return true;
        }
        Reply created;
        const bool ok =
            sd_bus_call_method(bus_, kSupplicantService, kSupplicantPath, kSupplicantService,
                               "CreateInterface", created.error(), created.out(), "a{sv}", 1,
                               "Ifname", "s", interfaceName.c_str()) >= 0;
        CheckOpen();
        return ok;
    }

private:
    // Connects when needed and takes in what arrived; false without a bus.
    bool Refresh() {
        if (bus_ != nullptr) {
            Drain();
        }
        return bus_ != nullptr || Connect();
    }

    bool Connect() {
        const auto now = std::chrono::steady_clock::now();
        if (lastAttempt_ && now - *lastAttempt_ < kReconnectInterval) {
            return false;
        }
        lastAttempt_ = now;
        if (DefaultBusMissing() || sd_bus_open_system(&bus_) < 0) {
            bus_ = nullptr;
            return false;
        }
        sd_bus_set_method_call_timeout(bus_, kCallTimeoutUs);
        // The matches come before the owner question, so a start in between is not missed.
        if (sd_bus_add_match(bus_, nullptr, kOwnerMatch, &Watch::OnOwnerChanged, this) < 0 ||
            sd_bus_add_match(bus_, nullptr, kDeviceMatch, &Watch::OnDeviceChanged, this) < 0 ||
            sd_bus_add_match(bus_, nullptr, kDeviceAddedMatch, &Watch::OnDevicesChanged, this) <
                0 ||
            sd_bus_add_match(bus_, nullptr, kDeviceRemovedMatch, &Watch::OnDevicesChanged, this) <
                0) {
            Disconnect();
            return false;
        }
        Reply reply;
        managerRuns_ = sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus", "NameHasOwner", reply.error(),
                                          reply.out(), "s", kNmService) >= 0 &&
                       ReadBool(reply.get());
        devices_.clear();
        if (!CheckOpen()) {
            return false;
        }
        lastAttempt_.reset();  // a connection that worked may be tried again at once when lost
        return true;
    }

    void Disconnect() {
        if (bus_ != nullptr) {
            sd_bus_flush_close_unref(bus_);
            bus_ = nullptr;
        }
        managerRuns_ = false;
        devices_.clear();
    }

    // False, and the connection dropped, when the bus went away.
    bool CheckOpen() {
        if (bus_ != nullptr && sd_bus_is_open(bus_) <= 0) {
            Disconnect();
        }
        return bus_ != nullptr;
    }

    // Handles every message already received; never waits.
    void Drain() {
        for (;;) {
            const int r = sd_bus_process(bus_, nullptr);
            if (r < 0) {
                Disconnect();
                return;
            }
            if (r == 0) {
                break;
            }
        }
        CheckOpen();
    }

    Device& Lookup(const std::string& interfaceName) {
        Device& device = devices_[interfaceName];
        const auto now = std::chrono::steady_clock::now();
        if (device.known || (device.retryAt && now < *device.retryAt)) {
            return device;
        }
        device = Device{};
        Reply path;
        const char* object = nullptr;
        if (sd_bus_call_method(bus_, kNmService, kNmPath, kNmService, "GetDeviceByIpIface",
                               path.error(), path.out(), "s", interfaceName.c_str()) < 0 ||
            sd_bus_message_read(path.get(), "o", &object) < 0 || object == nullptr) {
            if (sd_bus_error_has_name(path.error(), kNmUnknownDevice)) {
                device.known = true;  // until a device is added
            } else {
                device.retryAt = now + kReconnectInterval;
            }
            return device;
        }
        Reply managed;
        int value = 0;
        if (sd_bus_get_property_trivial(bus_, kNmService, object, kNmDevice, "Managed",
                                        managed.error(), 'b', &value) < 0) {
            device.retryAt = now + kReconnectInterval;
            return device;
        }
        device.known = true;
        device.path = object;
        device.managed = value != 0;
        return device;
    }

    static bool ReadBool(sd_bus_message* m) {
        int value = 0;
        return sd_bus_message_read(m, "b", &value) >= 0 && value != 0;
    }

    static int OnOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Watch*>(userdata);
        const char* name = nullptr;
        const char* oldOwner = nullptr;
        const char* newOwner = nullptr;
        if (sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) < 0 ||
            std::string_view(name) != kNmService) {
            return 0;
        }
        self->managerRuns_ = newOwner != nullptr && *newOwner != '\0';
        // A new manager numbers its devices afresh.
        self->devices_.clear();
        return 0;
    }

    static int OnDevicesChanged(sd_bus_message*, void* userdata, sd_bus_error*) {
        // An adapter plugged in or removed: the next question asks again.
        static_cast<Watch*>(userdata)->devices_.clear();
        return 0;
    }

    static int OnDeviceChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Watch*>(userdata);
        const char* path = sd_bus_message_get_path(m);
        Device* device = nullptr;
        for (auto& [name, d] : self->devices_) {
            if (d.known && path != nullptr && d.path == path) {
                device = &d;
            }
        }
        const char* interface = nullptr;
        if (device == nullptr || sd_bus_message_read(m, "s", &interface) < 0 ||
            sd_bus_message_enter_container(m, 'a', "{sv}") < 0) {
            return 0;
        }
        std::optional<bool> managed;
        std::optional<uint32_t> state;
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key = nullptr;
            if (sd_bus_message_read(m, "s", &key) < 0) {
                return 0;
            }
            const std::string_view name(key);
            // A value of another type than the manager's is skipped, not misread.
            if (name == "Managed" && sd_bus_message_enter_container(m, 'v', "b") > 0) {
                int b = 0;
                if (sd_bus_message_read(m, "b", &b) < 0 || sd_bus_message_exit_container(m) < 0) {
                    return 0;
                }
                managed = b != 0;
            } else if (name == "State" && sd_bus_message_enter_container(m, 'v', "u") > 0) {
                uint32_t u = 0;
                if (sd_bus_message_read(m, "u", &u) < 0 || sd_bus_message_exit_container(m) < 0) {
                    return 0;
                }
                state = u;
            } else if (sd_bus_message_skip(m, "v") < 0) {
                return 0;
            }
            if (sd_bus_message_exit_container(m) < 0) {
                return 0;
            }
        }
        if (managed) {
            device->managed = *managed;
        } else if (state && *state != 0) {
            device->managed = *state != kNmStateUnmanaged;
        }
        return 0;
    }

    std::mutex mutex_;
    sd_bus* bus_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> lastAttempt_;
    bool managerRuns_ = false;
    std::map<std::string, Device> devices_;
};

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

}  // namespace

bool NetworkManagerRuns() {
    return TheWatch().Runs();
}

bool NetworkManagerManages(const std::string& interfaceName) {
    return TheWatch().Manages(interfaceName);
}

bool SetNetworkManagerManages(const std::string& interfaceName, bool managed) {
    return TheWatch().SetManages(interfaceName, managed);
}

bool AddInterfaceToSupplicantService(const std::string& interfaceName) {
    return TheWatch().AddToSupplicant(interfaceName);
}

}  // namespace wpa
