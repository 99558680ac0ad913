#include "wpa/system_bus.h"

#include <systemd/sd-bus.h>

#include <optional>

namespace wpa {

namespace {

constexpr char kNmService[] = "org.freedesktop.NetworkManager";
constexpr char kNmPath[] = "/org/freedesktop/NetworkManager";
constexpr char kNmDevice[] = "org.freedesktop.NetworkManager.Device";
constexpr char kSupplicantService[] = "fi.w1.wpa_supplicant1";
constexpr char kSupplicantPath[] = "/fi/w1/wpa_supplicant1";

// One connection per question: the calls are rare (start, giving the adapter away) and a
// kept connection would need its own watch for a bus that restarts.
class Bus {
public:
    Bus() {
        if (sd_bus_open_system(&bus_) < 0) {
            bus_ = nullptr;
        }
    }
    ~Bus() { sd_bus_flush_close_unref(bus_); }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;
    sd_bus* get() const { return bus_; }

private:
    sd_bus* bus_ = nullptr;
};

class Reply {
public:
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

std::optional<std::string> DevicePath(sd_bus* bus, const std::string& interfaceName) {
    Reply reply;
    if (sd_bus_call_method(bus, kNmService, kNmPath, kNmService, "GetDeviceByIpIface",
                           reply.error(), reply.out(), "s", interfaceName.c_str()) < 0) {
        return std::nullopt;
    }
    const char* path = nullptr;
    if (sd_bus_message_read(reply.get(), "o", &path) < 0 || path == nullptr) {
        return std::nullopt;
    }
    return std::string(path);
}

// The network manager's device object of the interface; nothing without a bus or manager.
std::optional<std::string> ManagedDevice(const Bus& bus, const std::string& interfaceName) {
    return bus.get() != nullptr ? DevicePath(bus.get(), interfaceName) : std::nullopt;
}

}  // namespace

bool NetworkManagerManages(const std::string& interfaceName) {
    Bus bus;
    const std::optional<std::string> device = ManagedDevice(bus, interfaceName);
    if (!device) {
        return false;
    }
    Reply reply;
    int managed = 0;
    if (sd_bus_get_property_trivial(bus.get(), kNmService, device->c_str(), kNmDevice, "Managed",
                                    reply.error(), 'b', &managed) < 0) {
        return false;
    }
    return managed != 0;
}

bool SetNetworkManagerManages(const std::string& interfaceName, bool managed) {
    Bus bus;
    const std::optional<std::string> device = ManagedDevice(bus, interfaceName);
    if (!device) {
        return false;
    }
    Reply reply;
    return sd_bus_set_property(bus.get(), kNmService, device->c_str(), kNmDevice, "Managed",
                               reply.error(), "b", managed ? 1 : 0) >= 0;
}

bool AddInterfaceToSupplicantService(const std::string& interfaceName) {
    Bus bus;
    if (bus.get() == nullptr) {
        return false;
    }
    Reply existing;
    if (sd_bus_call_method(bus.get(), kSupplicantService, kSupplicantPath, kSupplicantService,
                           "GetInterface", existing.error(), existing.out(), "s",
                           interfaceName.c_str()) >= 0) {
        return true;
    }
    Reply created;
    return sd_bus_call_method(bus.get(), kSupplicantService, kSupplicantPath, kSupplicantService,
                              "CreateInterface", created.error(), created.out(), "a{sv}", 1,
                              "Ifname", "s", interfaceName.c_str()) >= 0;
}

}  // namespace wpa
