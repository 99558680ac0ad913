// The network manager's part of the real-adapter backend, against stand-ins of the network
// manager and the supplicant service on a private bus that takes the system bus's place.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"
#include "wlandll/wlandll.h"
#include "wlandll/wlandll_system.h"
#include "wlandll/wlansim_control.h"

extern char** environ;

namespace {

constexpr char kInterface[] = "cvbus0";
constexpr char kDevicePath[] = "/org/freedesktop/NetworkManager/Devices/7";
constexpr char kDeviceInterface[] = "org.freedesktop.NetworkManager.Device";

// What the stand-ins were asked and answer.
struct Services {
    std::mutex mutex;
    bool managed = true;
    bool deviceKnown = true;  // false: the adapter is not plugged in yet
    bool refuseManagedChange = false;
    std::string createdInterface;
};

// What reaches the bus: every method call of any client, the bus's own included.
class BusMonitor {
public:
    explicit BusMonitor(const std::string& address) {
        std::atomic<int> started = 0;
        thread_ = std::thread([this, address, &started] {
            sd_bus* bus = nullptr;
            sd_bus_message* call = nullptr;
            const char* rules[] = {"type='method_call'", nullptr};
            bool ok = sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, address.c_str()) >= 0 &&
                      sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_set_monitor(bus, 1) >= 0 &&
                      sd_bus_start(bus) >= 0 &&
                      sd_bus_message_new_method_call(
                          bus, &call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus.Monitoring", "BecomeMonitor") >= 0 &&
                      sd_bus_message_append_strv(call, const_cast<char**>(rules)) >= 0 &&
                      sd_bus_message_append(call, "u", 0u) >= 0 &&
                      sd_bus_call(bus, call, 0, nullptr, nullptr) >= 0;
            sd_bus_message_unref(call);
            started = ok ? 1 : -1;
            while (ok && !stop_) {
                sd_bus_message* m = nullptr;
                const int r = sd_bus_process(bus, &m);
                if (m != nullptr && sd_bus_message_is_method_call(m, nullptr, nullptr) > 0) {
                    ++calls_;
                }
                sd_bus_message_unref(m);
                if (r < 0) {
                    break;
                }
                if (r == 0) {
                    sd_bus_wait(bus, 50000);
                }
            }
            sd_bus_flush_close_unref(bus);
        });
        while (started == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ok_ = started == 1;
    }
    ~BusMonitor() {
        stop_ = true;
        thread_.join();
    }
    bool ok() const { return ok_; }
    int calls() const { return calls_; }

private:
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::atomic<int> calls_ = 0;
    bool ok_ = false;
};

Services* g_services = nullptr;

int GetDeviceByIpIface(sd_bus_message* m, void*, sd_bus_error* error) {
    const char* name = nullptr;
    if (sd_bus_message_read(m, "s", &name) < 0) {
        return -EINVAL;
    }
    std::lock_guard lock(g_services->mutex);
    if (std::string(name) != kInterface || !g_services->deviceKnown) {
        return sd_bus_error_set(error, "org.freedesktop.NetworkManager.UnknownDevice",
                                "No such device");
    }
    return sd_bus_reply_method_return(m, "o", kDevicePath);
}

int GetManaged(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
               sd_bus_error*) {
    std::lock_guard lock(g_services->mutex);
    return sd_bus_message_append(reply, "b", g_services->managed ? 1 : 0);
}

int SetManaged(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void*,
               sd_bus_error* error) {
    int managed = 0;
    if (sd_bus_message_read(value, "b", &managed) < 0) {
        return -EINVAL;
    }
    std::lock_guard lock(g_services->mutex);
    if (g_services->refuseManagedChange) {
        return sd_bus_error_set(error, "org.freedesktop.NetworkManager.PermissionDenied",
                                "Not authorized");
    }
    g_services->managed = managed != 0;
    return 1;
}

int GetInterface(sd_bus_message* m, void*, sd_bus_error* error) {
    const char* name = nullptr;
    if (sd_bus_message_read(m, "s", &name) < 0) {
        return -EINVAL;
    }
    std::lock_guard lock(g_services->mutex);
    if (g_services->createdInterface != name) {
        return sd_bus_error_set(error, "fi.w1.wpa_supplicant1.InterfaceUnknown", "unknown");
    }
    return sd_bus_reply_method_return(m, "o", "/fi/w1/wpa_supplicant1/Interfaces/0");
}

int CreateInterface(sd_bus_message* m, void*, sd_bus_error*) {
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) {
        return -EINVAL;
    }
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        const char* value = nullptr;
        if (sd_bus_message_read(m, "s", &key) < 0 || sd_bus_message_read(m, "v", "s", &value) < 0) {
            return -EINVAL;
        }
        if (std::string(key) == "Ifname") {
            std::lock_guard lock(g_services->mutex);
            g_services->createdInterface = value;
        }
        sd_bus_message_exit_container(m);
    }
    return sd_bus_reply_method_return(m, "o", "/fi/w1/wpa_supplicant1/Interfaces/0");
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetDeviceByIpIface", "s", "o", GetDeviceByIpIface, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kDevice[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_WRITABLE_PROPERTY("Managed", "b", GetManaged, SetManaged, 0,
                             SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kSupplicant[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetInterface", "s", "o", GetInterface, 0),
    SD_BUS_METHOD("CreateInterface", "a{sv}", "o", CreateInterface, 0),
    SD_BUS_VTABLE_END,
};

// The network manager or the supplicant service on a connection of its own; ending it takes
// its name off the bus.
class StandIn {
public:
    StandIn(const std::string& address, bool networkManager) {
        std::atomic<int> started = 0;
        thread_ = std::thread([this, address, networkManager, &started] {
            sd_bus* bus = nullptr;
            sd_bus_slot* slots[2] = {};
            bool ok = sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, address.c_str()) >= 0 &&
                      sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0;
            if (networkManager) {
                ok = ok &&
                     sd_bus_add_object_vtable(bus, &slots[0], "/org/freedesktop/NetworkManager",
                                              "org.freedesktop.NetworkManager", kManager,
                                              nullptr) >= 0 &&
                     sd_bus_add_object_vtable(bus, &slots[1], kDevicePath, kDeviceInterface,
                                              kDevice, nullptr) >= 0 &&
                     sd_bus_request_name(bus, "org.freedesktop.NetworkManager", 0) >= 0;
            } else {
                ok = ok &&
                     sd_bus_add_object_vtable(bus, &slots[0], "/fi/w1/wpa_supplicant1",
                                              "fi.w1.wpa_supplicant1", kSupplicant, nullptr) >= 0 &&
                     sd_bus_request_name(bus, "fi.w1.wpa_supplicant1", 0) >= 0;
            }
            started = ok ? 1 : -1;
            while (ok && !stop_) {
                if (announce_.exchange(false)) {
                    sd_bus_emit_properties_changed(bus, kDevicePath, kDeviceInterface, "Managed",
                                                   nullptr);
                }
                std::vector<std::function<void(sd_bus*)>> signals;
                {
                    std::lock_guard lock(signalsMutex_);
                    signals.swap(signals_);
                }
                for (const auto& send : signals) {
                    send(bus);
                }
                if (sd_bus_process(bus, nullptr) == 0) {
                    sd_bus_wait(bus, 20000);
                }
            }
            for (sd_bus_slot* s : slots) {
                sd_bus_slot_unref(s);
            }
            sd_bus_flush_close_unref(bus);
        });
        while (started == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(started, 1) << "the stand-in did not start";
    }
    ~StandIn() {
        stop_ = true;
        thread_.join();
    }
    void AnnounceManaged() { announce_ = true; }
    // Sends a signal of the test's making from the stand-in's connection.
    void Send(std::function<void(sd_bus*)> signal) {
        std::lock_guard lock(signalsMutex_);
        signals_.push_back(std::move(signal));
    }

private:
    std::mutex signalsMutex_;
    std::vector<std::function<void(sd_bus*)>> signals_;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> announce_ = false;
};

// Waits a bounded while for what the library learns from signals.
template <typename Condition>
bool Eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class SystemBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string socket = (dir_.path() / "bus").string();
        const std::string config = (dir_.path() / "bus.conf").string();
        std::ofstream(config) << "<busconfig><type>session</type>"
                              << "<listen>unix:path=" << socket << "</listen>"
                              << "<auth>EXTERNAL</auth><policy context=\"default\">"
                              << "<allow user=\"*\"/><allow own=\"*\"/>"
                              << "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                              << "</policy></busconfig>";
        std::string configArg = "--config-file=" + config;
        char* argv[] = {const_cast<char*>("dbus-daemon"), configArg.data(),
                        const_cast<char*>("--nofork"), nullptr};
        ASSERT_EQ(posix_spawnp(&busDaemon_, "dbus-daemon", nullptr, nullptr, argv, environ), 0);
        address_ = "unix:path=" + socket;
        for (int i = 0; i < 250 && !std::filesystem::exists(socket); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(std::filesystem::exists(socket)) << "the private bus did not start";
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
        ::setenv("CORVANE_WLAN_INTERFACE", kInterface, 1);
        ::setenv("CORVANE_WPA_CTRL_DIR", dir_.path().c_str(), 1);
        WlanSim_Reset();
        g_services = &services_;
    }

    void TearDown() override {
        manager_.reset();
        supplicant_.reset();
        ::kill(busDaemon_, SIGTERM);
        ::waitpid(busDaemon_, nullptr, 0);
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        ::unsetenv("CORVANE_WLAN_INTERFACE");
        ::unsetenv("CORVANE_WPA_CTRL_DIR");
        WlanSim_Reset();
        g_services = nullptr;
    }

    // Serves the stand-ins, each from a thread and a connection of its own.
    void Serve(bool networkManager) {
        supplicant_ = std::make_unique<StandIn>(address_, false);
        if (networkManager) {
            StartManager();
        }
    }
    void StartManager() { manager_ = std::make_unique<StandIn>(address_, true); }
    void StopManager() { manager_.reset(); }

    // The manager changes its own mind about the device, and says so.
    void ManagerSetsManaged(bool managed) {
        {
            std::lock_guard lock(services_.mutex);
            services_.managed = managed;
        }
        manager_->AnnounceManaged();
    }

    bool Managed() {
        std::lock_guard lock(services_.mutex);
        return services_.managed;
    }

    test::ScratchDir dir_;
    Services services_;
    std::string address_;
    pid_t busDaemon_ = -1;
    std::unique_ptr<StandIn> supplicant_;
    std::unique_ptr<StandIn> manager_;
};

TEST_F(SystemBusTest, AManagedInterfaceBelongsToTheSystemsManager) {
    Serve(true);
    EXPECT_EQ(WLANDLL_HasSystemManager(), 1);
    EXPECT_EQ(API_IsXPConfig(), 1);
}

// The manager's changes and its start and stop arrive as signals on the kept connection:
// following them asks the bus nothing.
TEST_F(SystemBusTest, TheManagersChangesAreFollowedWithoutAsking) {
    Serve(true);
    ASSERT_EQ(API_IsXPConfig(), 1);
    BusMonitor monitor(address_);
    ASSERT_TRUE(monitor.ok());

    ManagerSetsManaged(false);
    EXPECT_TRUE(Eventually([] { return API_IsXPConfig() == 0; }));
    StopManager();
    EXPECT_TRUE(Eventually([] { return WLANDLL_HasSystemManager() == 0; }));
    EXPECT_EQ(monitor.calls(), 0);

    // A manager that starts again numbers its devices afresh, so they are asked once more.
    {
        std::lock_guard lock(services_.mutex);
        services_.managed = true;
    }
    StartManager();
    EXPECT_TRUE(Eventually([] { return WLANDLL_HasSystemManager() == 1; }));
    EXPECT_TRUE(Eventually([] { return API_IsXPConfig() == 1; }));
}

// What the device's change signal may carry besides a plain Managed.
struct DeviceSignal {
    const char* name;
    std::function<int(sd_bus_message*)> properties;  // appends the a{sv}

    friend void PrintTo(const DeviceSignal& signal, std::ostream* out) { *out << signal.name; }
};

class DeviceSignalTest : public SystemBusTest,
                         public ::testing::WithParamInterface<DeviceSignal> {};

TEST_P(DeviceSignalTest, TheManagerLettingGoIsSeen) {
    Serve(true);
    ASSERT_EQ(API_IsXPConfig(), 1);
    const auto properties = GetParam().properties;
    manager_->Send([properties](sd_bus* bus) {
        sd_bus_message* m = nullptr;
        if (sd_bus_message_new_signal(bus, &m, kDevicePath, "org.freedesktop.DBus.Properties",
                                      "PropertiesChanged") >= 0 &&
            sd_bus_message_append(m, "s", kDeviceInterface) >= 0 && properties(m) >= 0 &&
            sd_bus_message_append(m, "as", 0) >= 0) {
            sd_bus_send(bus, m, nullptr);
        }
        sd_bus_message_unref(m);
    });
    EXPECT_TRUE(Eventually([] { return API_IsXPConfig() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Signals, DeviceSignalTest,
                         ::testing::Values(DeviceSignal{"StateUnmanagedAlone",
                                                        [](sd_bus_message* m) {
                                                            return sd_bus_message_append(
                                                                m, "a{sv}", 1, "State", "u", 10u);
                                                        }},
                                           DeviceSignal{"AManagedOfAnotherTypeIsSkipped",
                                                        [](sd_bus_message* m) {
                                                            return sd_bus_message_append(
                                                                m, "a{sv}", 2, "Managed", "s", "no",
                                                                "State", "u", 10u);
                                                        }}),
                         [](const ::testing::TestParamInfo<DeviceSignal>& info) {
                             return info.param.name;
                         });

// An adapter plugged in after the manager started is looked up when the manager announces
// it, not by asking at every poll meanwhile.
TEST_F(SystemBusTest, AnAdapterAddedLaterIsLookedUpWhenTheManagerAnnouncesIt) {
    services_.deviceKnown = false;
    Serve(true);
    ASSERT_EQ(API_IsXPConfig(), 0);
    {
        BusMonitor monitor(address_);
        ASSERT_TRUE(monitor.ok());
        for (int i = 0; i < 25; ++i) {
            EXPECT_EQ(API_IsXPConfig(), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(monitor.calls(), 0);
    }
    {
        std::lock_guard lock(services_.mutex);
        services_.deviceKnown = true;
    }
    manager_->Send([](sd_bus* bus) {
        sd_bus_emit_signal(bus, "/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager",
                           "DeviceAdded", "o", kDevicePath);
    });
    EXPECT_TRUE(Eventually([] { return API_IsXPConfig() == 1; }));
}

// Polls for longer than any answer was ever kept; none of them reaches the bus, with or
// without the manager on it.
class PollTest : public SystemBusTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PollTest, APollSendsNothingToTheBus) {
    Serve(GetParam());
    const int expected = GetParam() ? 1 : 0;
    ASSERT_EQ(API_IsXPConfig(), expected);
    BusMonitor monitor(address_);
    ASSERT_TRUE(monitor.ok());
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(API_IsXPConfig(), expected);
        EXPECT_EQ(WLANDLL_HasSystemManager(), expected);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(monitor.calls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Manager, PollTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Running" : "Absent";
                         });

TEST_F(SystemBusTest, WithoutTheNetworkManagerTheAdapterIsCorvanes) {
    Serve(false);
    EXPECT_EQ(WLANDLL_HasSystemManager(), 0);
    EXPECT_EQ(API_IsXPConfig(), 0);
    EXPECT_EQ(API_EnableZeroConfig(0), 1);
}

TEST_F(SystemBusTest, GivingTheAdapterToCorvaneUnmanagesItAndBringsTheDaemonBack) {
    Serve(true);
    EXPECT_EQ(API_EnableZeroConfig(0), 1);
    EXPECT_FALSE(Managed());
    {
        std::lock_guard lock(services_.mutex);
        EXPECT_EQ(services_.createdInterface, kInterface);
    }
    EXPECT_EQ(API_IsXPConfig(), 0);

    EXPECT_EQ(API_EnableZeroConfig(1), 1);
    EXPECT_TRUE(Managed());
    EXPECT_EQ(API_IsXPConfig(), 1);
}

TEST_F(SystemBusTest, ARefusalOfTheNetworkManagerIsReported) {
    Serve(true);
    {
        std::lock_guard lock(services_.mutex);
        services_.refuseManagedChange = true;
    }
    EXPECT_EQ(API_EnableZeroConfig(0), 0);
    EXPECT_TRUE(Managed());
    EXPECT_EQ(API_IsXPConfig(), 1);
}

TEST_F(SystemBusTest, AnInterfaceTheNetworkManagerDoesNotKnowIsNotManaged) {
    Serve(true);
    ::setenv("CORVANE_WLAN_INTERFACE", "cvother0", 1);
    WlanSim_Reset();
    EXPECT_EQ(API_IsXPConfig(), 0);
}

}  // namespace
