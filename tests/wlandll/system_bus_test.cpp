// The network manager's part of the real-adapter backend, against stand-ins of the network
// manager and the supplicant service on a private bus that takes the system bus's place.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fake_supplicant.h"
#include "support/scratch_dir.h"
#include "wlandll/wlandll.h"
#include "wlandll/wlandll_system.h"
#include "wlandll/wlansim_control.h"

extern char** environ;

namespace {

constexpr char kInterface[] = "cvbus0";
// The lookup answers with this path and the device object is served under it, so both must use the
// same constant.
constexpr char kDevicePath[] = "/org/freedesktop/NetworkManager/Devices/7";
constexpr char kDeviceInterface[] = "org.freedesktop.NetworkManager.Device";

// What the stand-ins were asked and answer. Like the real manager, the stand-in runs the
// supplicant's interface of a device it manages, and takes it out of the supplicant service
// before it answers that it leaves the device alone.
struct Services {
    std::mutex mutex;
    std::string deviceName = kInterface;
    bool managed = true;
    bool deviceKnown = true;  // false: the adapter is not plugged in yet
    bool refuseManagedChange = false;
    // Starts with the device in it because `managed` starts true. The SetManaged handler keeps the
    // two in step; a test that changes `managed` directly does not touch this set.
    std::set<std::string> supplicantInterfaces{kInterface};
    std::string createdInterface;
    std::string createdDriver;
};

// What reaches the bus: every method call of any client, the bus's own included.
class BusMonitor {
public:
    // Returns only once the thread has become a monitor or has failed, so no call made after
    // construction is missed. `started` lives on this stack frame: the thread may store to it once
    // and must not use it after that, while `address` is captured as a copy.
    explicit BusMonitor(const std::string& address) {
        std::atomic<int> started = 0;
        thread_ = std::thread([this, address, &started] {
            sd_bus* bus = nullptr;
            sd_bus_message* call = nullptr;
            const char* rules[] = {"type='method_call'", nullptr};
            // The chain stops at the first failure and leaves `call` null if it never got that
            // far. Monitor mode has to be set before the bus is started, and BecomeMonitor asks
            // for method calls only, so signals and replies do not arrive here.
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
                // A message may also be absent although processing made progress, hence the null
                // check. The monitor's own connection set-up is over before this loop starts and
                // is not counted.
                if (m != nullptr && sd_bus_message_is_method_call(m, nullptr, nullptr) > 0) {
                    ++calls_;
                }
                sd_bus_message_unref(m);
                if (r < 0) {
                    break;
                }
                if (r == 0) {
                    // Waits at most 50 ms (the unit is microseconds), which bounds how long the
                    // destructor's join takes to see `stop_`.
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
    // The flag has to be set before the join, or the loop would go on and the join would not
    // return.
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

// An unknown name and an adapter that is not plugged in give the same UnknownDevice error.
// sd_bus_error_set returns a negative value, which makes sd-bus send the error as the reply.
int GetDeviceByIpIface(sd_bus_message* m, void*, sd_bus_error* error) {
    const char* name = nullptr;
    if (sd_bus_message_read(m, "s", &name) < 0) {
        return -EINVAL;
    }
    std::lock_guard lock(g_services->mutex);
    if (name != g_services->deviceName || !g_services->deviceKnown) {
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

// The property's setter, run when a client writes Managed. A refusal returns before anything is
// changed, so `managed` and the supplicant's interfaces keep their old values. Otherwise both
// change under one lock, so no other handler can see the device released while the supplicant
// still lists it.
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
    if (g_services->managed) {
        g_services->supplicantInterfaces.insert(g_services->deviceName);
    } else {
        g_services->supplicantInterfaces.erase(g_services->deviceName);
    }
    return 1;
}

// Knows only the names in `supplicantInterfaces`. After SetManaged(false) has erased the device,
// the answer is InterfaceUnknown until CreateInterface adds it again.
int GetInterface(sd_bus_message* m, void*, sd_bus_error* error) {
    const char* name = nullptr;
    if (sd_bus_message_read(m, "s", &name) < 0) {
        return -EINVAL;
    }
    std::lock_guard lock(g_services->mutex);
    if (g_services->supplicantInterfaces.count(name) == 0) {
        return sd_bus_error_set(error, "fi.w1.wpa_supplicant1.InterfaceUnknown", "unknown");
    }
    return sd_bus_reply_method_return(m, "o", "/fi/w1/wpa_supplicant1/Interfaces/0");
}

// Walks the a{sv} argument one entry at a time and records the two keys the tests look at. The
// values are read as strings, so an entry with a value of another type ends the call with -EINVAL.
// No control socket is made here: a test that needs one has to start a daemon itself.
int CreateInterface(sd_bus_message* m, void*, sd_bus_error*) {
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) {
        return -EINVAL;
    }
    // Entering returns 0 at the end of the array, which ends the loop.
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        const char* value = nullptr;
        if (sd_bus_message_read(m, "s", &key) < 0 || sd_bus_message_read(m, "v", "s", &value) < 0) {
            return -EINVAL;
        }
        std::lock_guard lock(g_services->mutex);
        if (std::string(key) == "Ifname") {
            // The string belongs to the message, so it is copied into the shared state instead of
            // keeping the pointer.
            g_services->createdInterface = value;
            g_services->supplicantInterfaces.insert(value);
        } else if (std::string(key) == "Driver") {
            g_services->createdDriver = value;
        }
        // The entry must be left before the next one can be entered.
        sd_bus_message_exit_container(m);
    }
    return sd_bus_reply_method_return(m, "o", "/fi/w1/wpa_supplicant1/Interfaces/0");
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetDeviceByIpIface", "s", "o", GetDeviceByIpIface, 0),
    SD_BUS_VTABLE_END,
};

// The change flag makes the announced PropertiesChanged carry the value itself, which sd-bus
// fetches through GetManaged when the signal is emitted.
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
    // Starts one thread that owns the connection for its whole life, and waits until the name is
    // on the bus or the start has failed. A test can therefore question the library right after
    // construction. As `started` is a local of this constructor, the thread stores to it once and
    // then leaves it alone.
    StandIn(const std::string& address, bool networkManager) {
        std::atomic<int> started = 0;
        thread_ = std::thread([this, address, networkManager, &started] {
            sd_bus* bus = nullptr;
            sd_bus_slot* slots[2] = {};
            bool ok = sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, address.c_str()) >= 0 &&
                      sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0;
            if (networkManager) {
                // The objects are added before the name is requested: a client that sees the name
                // appear can call them at once and does not meet an unknown object.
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
                if (stalled_) {  // holds its name and its connection, and answers nothing
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    continue;
                }
                // The exchange clears the request as it reads it. Two requests made before the
                // thread comes round give one signal, with the value current at that time.
                if (announce_.exchange(false)) {
                    sd_bus_emit_properties_changed(bus, kDevicePath, kDeviceInterface, "Managed",
                                                   nullptr);
                }
                std::vector<std::function<void(sd_bus*)>> signals;
                {
                    // The queue is swapped out under the lock and sent outside it, so a long burst
                    // does not block a test that calls Send, and each signal goes out once.
                    std::lock_guard lock(signalsMutex_);
                    signals.swap(signals_);
                }
                for (const auto& send : signals) {
                    send(bus);
                }
                // Waits only when there was nothing left to process. The 20000 microseconds also
                // bound the delay before a new announcement, a queued signal or `stop_` is
                // noticed, as none of them wakes the wait.
                if (sd_bus_process(bus, nullptr) == 0) {
                    sd_bus_wait(bus, 20000);
                }
            }
            // The slots are released before the connection that they belong to. The supplicant
            // fills only the first; releasing a null slot does nothing.
            for (sd_bus_slot* s : slots) {
                sd_bus_slot_unref(s);
            }
            sd_bus_flush_close_unref(bus);
        });
        while (started == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A fatal ASSERT cannot be used in a constructor, so a failed start is recorded and the
        // test goes on to its own checks.
        EXPECT_EQ(started, 1) << "the stand-in did not start";
    }
    // Returns after the connection is closed, so the handlers can no longer run and the state they
    // use may go away.
    ~StandIn() {
        stop_ = true;
        thread_.join();
    }
    void AnnounceManaged() { announce_ = true; }
    void Stall(bool stalled) { stalled_ = stalled; }
    // Sends a signal of the test's making from the stand-in's connection.
    void Send(std::function<void(sd_bus*)> signal) {
        std::lock_guard lock(signalsMutex_);
        signals_.push_back(std::move(signal));
    }

private:
    std::mutex signalsMutex_;
    std::vector<std::function<void(sd_bus*)>> signals_;
    // The flags below are declared after the thread but are initialised before it runs, since it
    // is started in the constructor's body and not in its initialiser list.
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> announce_ = false;
    std::atomic<bool> stalled_ = false;
};

// Waits a bounded while for what the library learns from signals.
template <typename Condition>
bool Eventually(Condition condition) {
    // The condition is tried before the clock is looked at, so one that already holds returns at
    // once. Otherwise it is tried about every 20 ms for 5 seconds.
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
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the daemon is started with it.
        std::ofstream(config) << "<busconfig><type>session</type>"
                              << "<listen>unix:path=" << socket << "</listen>"
                              << "<auth>EXTERNAL</auth><policy context=\"default\">"
                              << "<allow user=\"*\"/><allow own=\"*\"/>"
                              << "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                              << "</policy></busconfig>";
        // A named, writable string, because argv takes a char* into it and the text has to live
        // until the spawn returns.
        std::string configArg = "--config-file=" + config;
        char* argv[] = {const_cast<char*>("dbus-daemon"), configArg.data(),
                        const_cast<char*>("--nofork"), nullptr};
        ASSERT_EQ(posix_spawnp(&busDaemon_, "dbus-daemon", nullptr, nullptr, argv, environ), 0);
        address_ = "unix:path=" + socket;
        // Up to 250 waits of 20 ms, 5 seconds in all, for the socket file to appear.
        for (int i = 0; i < 250 && !std::filesystem::exists(socket); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(std::filesystem::exists(socket)) << "the private bus did not start";
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
        ::setenv("CORVANE_WLAN_INTERFACE", kInterface, 1);
        ::setenv("CORVANE_WPA_CTRL_DIR", dir_.path().c_str(), 1);
        // Comes after the variables are set. A test that changes one of them later has to reset
        // again, as the tests with another interface or bus address do.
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
        // The supplicant service is up before the manager, so whoever reacts to the manager's name
        // finds both.
        supplicant_ = std::make_unique<StandIn>(address_, false);
        if (networkManager) {
            StartManager();
        }
    }
    // Any earlier manager must have been stopped first: the new one asks for the name before the
    // assignment destroys the old one, which would still own it.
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
    // Started after the first answer, so the questions needed to find the device are not counted.
    BusMonitor monitor(address_);
    ASSERT_TRUE(monitor.ok());

    ManagerSetsManaged(false);
    EXPECT_TRUE(Eventually([] { return API_IsXPConfig() == 0; }));
    StopManager();
    EXPECT_TRUE(Eventually([] { return WLANDLL_HasSystemManager() == 0; }));
    // Checked before the manager starts again: a new connection makes method calls of its own to
    // join the bus and take the name, and the monitor would count them.
    EXPECT_EQ(monitor.calls(), 0);

    // A manager that starts again numbers its devices afresh, so they are asked once more.
    {
        std::lock_guard lock(services_.mutex);
        // Set directly, since there is no manager at this point that could announce it.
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
                                                            // One entry and no Managed beside it: the state has
                                                            // to be enough to show that the manager let go.
                                                            return sd_bus_message_append(
                                                                m, "a{sv}", 1, "State", "u", 10u);
                                                        }},
                                           DeviceSignal{"AManagedOfAnotherTypeIsSkipped",
                                                        [](sd_bus_message* m) {
                                                            // Managed comes first and holds a string instead of
                                                            // a boolean. The reader has to step over that value
                                                            // to reach the State behind it, or it would miss the
                                                            // change.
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
        // The monitor lives only for these 25 polls over 2.5 seconds. The lookup after DeviceAdded
        // is a call that is wanted, so it must fall outside the count.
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
    // 30 rounds of 100 ms make 3 seconds and 60 questions, none of which may appear in the
    // monitor's count.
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
    // With no manager to ask, the hand-over counts as done.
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
    // The failure is passed on as 0, and both the manager's state and the library's answer stay as
    // they were before the attempt.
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

// A manager that holds its name on the bus but answers nothing (stopped, or busy): until it
// answers, the card counts as its own.
TEST_F(SystemBusTest, AManagerThatDoesNotAnswerStillHoldsTheCard) {
    Serve(true);
    manager_->Stall(true);
    // The test asked nothing before the stall, so it gives the library no earlier answer to fall
    // back on. The repeated question makes sure that a second or third timeout does not turn the
    // answer into 0.
    EXPECT_EQ(WLANDLL_HasSystemManager(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(API_IsXPConfig(), 1) << "asked " << i + 1 << " times";
    manager_->Stall(false);
}

// A bus that takes the connection and never speaks: the questions are answered all the same.
TEST_F(SystemBusTest, ASilentBusIsNotWaitedFor) {
    const std::string socket = (dir_.path() / "silent").string();
    // Nothing ever accepts on this socket. The kernel completes the connections within the
    // backlog, so connecting succeeds and the silence starts only with the first bytes the client
    // waits for.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure is zeroed and one byte is held back, so the path stays terminated.
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
    WlanSim_Reset();
    EXPECT_EQ(WLANDLL_HasSystemManager(), 1) << "not known: it may run";
    EXPECT_EQ(API_IsXPConfig(), 1);
    EXPECT_EQ(API_EnableZeroConfig(0), 0) << "a hand-over nobody answered is no hand-over";
    ::close(listener);
}

// What the bus sends is read as it comes, also while nobody asks: nothing piles up in the
// connection or in the bus's queue for it.
TEST_F(SystemBusTest, SignalsAreReadWhileNobodyAsks) {
    Serve(true);
    ASSERT_EQ(API_IsXPConfig(), 1);
    // Taken after the first answer, so only what arrives from here on counts towards the burst.
    const uint64_t before = WlanSim_SystemBusMessagesRead();
    constexpr int kBurst = 300;
    manager_->Send([](sd_bus* bus) {
        for (int i = 0; i < kBurst; ++i)
            sd_bus_emit_signal(bus, "/org/freedesktop/NetworkManager",
                               "org.freedesktop.NetworkManager", "DeviceAdded", "o",
                               "/org/freedesktop/NetworkManager/Devices/99");
    });
    // The condition reads the counter alone. An API question in this loop would spoil the test,
    // which is about reading while nobody asks.
    EXPECT_TRUE(Eventually([&] { return WlanSim_SystemBusMessagesRead() >= before + kBurst; }))
        << WlanSim_SystemBusMessagesRead() - before << " read";
}

TEST_F(SystemBusTest, TheSupplicantServiceIsToldWhichDriversToTry) {
    Serve(true);
    ASSERT_EQ(API_EnableZeroConfig(0), 1);
    std::lock_guard lock(services_.mutex);
    EXPECT_EQ(services_.createdDriver, "nl80211,wext");
}

// The card is a real interface with a daemon on it, beside the manager's stand-in.
class ManagedCardTest : public SystemBusTest {
protected:
    // The loopback interface, which exists on a Linux machine without any wireless hardware.
    static constexpr char kCard[] = "lo";

    void SetUp() override {
        SystemBusTest::SetUp();
        services_.deviceName = kCard;
        services_.supplicantInterfaces = {kCard};
        control_ = (dir_.path() / "ctrl").string();
        std::filesystem::create_directory(control_);
        ::chmod(control_.c_str(), 0750);
        ::setenv("CORVANE_WLAN_INTERFACE", kCard, 1);
        ::setenv("CORVANE_WPA_CTRL_DIR", control_.c_str(), 1);
        WlanSim_Reset();
    }
    // The library is stopped while its daemon is still there to talk to. The daemon goes next, and
    // the base fixture takes the bus down last.
    void TearDown() override {
        if (daemon_)
            daemon_->Settle();
        API_Stop();
        daemon_.reset();
        SystemBusTest::TearDown();
    }
    void StartDaemon() { daemon_ = std::make_unique<test::FakeSupplicant>(control_, kCard); }
    // The start's apply sequence, as the program sends it.
    static void Apply() {
        API_SetNetworkType(1);
        API_SetPrivacy(0, 0);
        API_SetAuthenticationMode(0);
        API_SetChannel(6);
        API_SetSSID("Home");
    }
    int OwnNetworks() const {
        int own = 0;
        // The stored value includes its opening quote, so the prefix looked for does too. rfind
        // from position 0 matches only at the start, and the count test comes first because `at`
        // throws on a network without the field.
        for (const auto& network : daemon_->Networks())
            own += network.fields.count("id_str") != 0 &&
                   network.fields.at("id_str").rfind("\"corvane", 0) == 0;
        return own;
    }

    std::string control_;
    std::unique_ptr<test::FakeSupplicant> daemon_;
};

struct HolderCase {
    const char* name;
    bool managerRuns;
    bool managed;
    bool stalled;
    // 1 where the card is free and 0 where the manager holds it or may hold it. A manager that
    // does not answer counts as holding it.
    int commits;  // networks corvane adds
};
void PrintTo(const HolderCase& c, std::ostream* os) {
    *os << c.name;
}

class CommitTest : public ManagedCardTest, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(CommitTest, TheDaemonIsConfiguredOnlyWhenNobodyElseHoldsTheCard) {
    // Set before Serve, so the manager gives this value from its first answer on.
    services_.managed = GetParam().managed;
    Serve(GetParam().managerRuns);
    StartDaemon();
    // `manager_` is null in the case without a manager. The stall starts before API_Initialize, so
    // the library never gets an answer in this test until it is lifted at the end.
    if (manager_ && GetParam().stalled)
        manager_->Stall(true);
    ASSERT_EQ(API_Initialize(), 1);
    Apply();
    daemon_->Settle();
    EXPECT_EQ(daemon_->Count("ADD_NETWORK"), GetParam().commits);
    EXPECT_EQ(daemon_->Count("REASSOCIATE"), GetParam().commits);
    if (manager_)
        manager_->Stall(false);
}

INSTANTIATE_TEST_SUITE_P(Holders, CommitTest,
                         ::testing::Values(HolderCase{"NoManager", false, false, false, 1},
                                           HolderCase{"ManagerLeavesTheCardAlone", true, false,
                                                      false, 1},
                                           HolderCase{"ManagerHoldsTheCard", true, true, false, 0},
                                           HolderCase{"ManagerDoesNotAnswer", true, true, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagedCardTest, TheManagerTakingTheCardTakesCorvanesNetworksOut) {
    services_.managed = false;
    Serve(true);
    StartDaemon();
    ASSERT_EQ(API_Initialize(), 1);
    Apply();
    daemon_->Settle();
    // Makes sure that there is a network to remove, since the count of 0 below would otherwise
    // prove nothing.
    ASSERT_EQ(OwnNetworks(), 1);

    ManagerSetsManaged(true);
    // The change arrives as a signal at some later moment, so the test waits for it first and lets
    // the daemon settle after that.
    EXPECT_TRUE(Eventually([] { return API_IsXPConfig() == 1; }));
    daemon_->Settle();
    EXPECT_EQ(OwnNetworks(), 0);
}

// Handing the card over to corvane makes the manager take its interface out of the daemon, and
// the service makes it again with a new socket: corvane follows, with no unplug in between.
TEST_F(ManagedCardTest, TakingTheCardOverIsNoUnplug) {
    Serve(true);
    StartDaemon();
    ASSERT_EQ(API_Initialize(), 1);
    ASSERT_EQ(API_IsXPConfig(), 1);
    // The manager's interface goes, and the service's comes with a socket of its own.
    daemon_.reset();
    ::unlink((control_ + "/" + kCard).c_str());
    StartDaemon();
    ASSERT_EQ(API_EnableZeroConfig(0), 1);
    EXPECT_EQ(API_IsUnplug(), 0);
    EXPECT_EQ(API_IsXPConfig(), 0);
    Apply();
    daemon_->Settle();
    // `daemon_` is the second daemon here, so a commit sent to the old socket would leave this
    // count at 0.
    EXPECT_EQ(OwnNetworks(), 1) << "the new socket took the commit";
}

// Nobody runs the card (the manager let go, or the daemon restarted): the supplicant service
// is asked to take it, and the adapter comes back.
TEST_F(ManagedCardTest, ACardWithoutADaemonIsGivenToTheSupplicantService) {
    services_.managed = false;
    // Emptied so that GetInterface answers InterfaceUnknown and the library has to ask for the
    // interface to be created.
    services_.supplicantInterfaces.clear();
    Serve(true);
    // Initialising fails because no daemon appears in the control directory; what counts is the
    // request that the service recorded.
    EXPECT_EQ(API_Initialize(), 0) << "the stand-in service makes no socket";
    std::lock_guard lock(services_.mutex);
    EXPECT_EQ(services_.createdInterface, kCard);
}

}  // namespace
