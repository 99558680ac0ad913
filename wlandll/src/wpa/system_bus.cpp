#include "wpa/system_bus.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

namespace wpa {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kNmService[] = "org.freedesktop.NetworkManager";
constexpr char kNmPath[] = "/org/freedesktop/NetworkManager";
constexpr char kNmDevice[] = "org.freedesktop.NetworkManager.Device";
constexpr char kNmUnknownDevice[] = "org.freedesktop.NetworkManager.UnknownDevice";
constexpr char kSupplicantService[] = "fi.w1.wpa_supplicant1";
constexpr char kSupplicantPath[] = "/fi/w1/wpa_supplicant1";
// The supplicant tries these in turn; without a list it takes its first compiled-in driver.
constexpr char kSupplicantDrivers[] = "nl80211,wext";

constexpr char kOwnerMatch[] =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.freedesktop.NetworkManager'";
constexpr char kDeviceAddedMatch[] =
    "type='signal',sender='org.freedesktop.NetworkManager',path='/org/freedesktop/NetworkManager',"
    "interface='org.freedesktop.NetworkManager',member='DeviceAdded'";
constexpr char kDeviceRemovedMatch[] =
    "type='signal',sender='org.freedesktop.NetworkManager',path='/org/freedesktop/NetworkManager',"
    "interface='org.freedesktop.NetworkManager',member='DeviceRemoved'";

// No single call waits longer; the bus's default is 25 s.
constexpr uint64_t kCallTimeoutUs = 1'000'000;
// A bus that accepts the connection but does not speak is given up after this.
constexpr auto kHandshakeBound = std::chrono::seconds(2);
// A bus or manager that failed is tried again at most this often; the first try after losing
// a working connection is at once, so a restarted bus is followed without a pause.
constexpr auto kRetryInterval = std::chrono::seconds(2);
// How long the first question about an interface waits for the thread's first answer: enough
// for a manager that answers at all.
constexpr auto kFirstAnswerWait = std::chrono::milliseconds(1000);
// How long a request waits for its answer: the manager's own call bound, and some.
constexpr auto kRequestWait = std::chrono::milliseconds(3000);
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

std::string BusAddress() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address != nullptr && *address != '\0' ? address
                                                  : "unix:path=/run/dbus/system_bus_socket";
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
// appearance or removal; kept up to date by the device's change signals in between, which
// are matched for that device alone.
struct Device {
    bool known = false;
    std::string path;  // empty: the manager has no such device
    bool managed = false;
    sd_bus_slot* changes = nullptr;  // the match on the device's own signals
    // A manager that did not answer is asked again from then on, not at every turn.
    std::optional<Clock::time_point> retryAt;
};

// A request run on the thread, and the answer its caller may still be waiting for.
struct Job {
    std::function<bool()> run;
    std::promise<bool> answer;
};

// The thread, its one connection and the view kept on it.
class Watch {
public:
    Watch() = default;
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        if (thread_.joinable()) {
            WakeThread();
            thread_.join();
        }
        if (wakeFd_ >= 0) {
            ::close(wakeFd_);
        }
    }

    Holder WhoHolds(const std::string& interfaceName) {
        std::unique_lock lock(mutex_);
        if (wanted_.insert(interfaceName).second) {
            StartLocked();
            WakeThread();
            answered_.wait_for(lock, kFirstAnswerWait,
                               [&] { return answers_.count(interfaceName) != 0; });
        }
        WakeIfRetryDue();
        const auto answer = answers_.find(interfaceName);
        return answer != answers_.end() ? answer->second : Holder::Unknown;
    }

    bool ManagerMayRun() {
        std::unique_lock lock(mutex_);
        if (!runsAsked_) {
            runsAsked_ = true;
            StartLocked();
            WakeThread();
            answered_.wait_for(lock, kFirstAnswerWait, [&] { return runsAnswered_; });
        }
        WakeIfRetryDue();
        return !runsAnswered_ || managerRunsAnswer_;
    }

    bool Request(std::function<bool()> run) {
        auto job = std::make_shared<Job>();
        job->run = std::move(run);
        std::future<bool> answer = job->answer.get_future();
        {
            std::lock_guard lock(mutex_);
            StartLocked();
            jobs_.push_back(job);
        }
        WakeThread();
        return answer.wait_for(kRequestWait) == std::future_status::ready && answer.get();
    }

    bool SetManages(const std::string& interfaceName, bool managed) {
        return Request([this, interfaceName, managed] {
            if (bus_ == nullptr || managerRuns_ != true) {
                return false;
            }
            Device& device = Lookup(interfaceName);
            if (device.path.empty()) {
                return false;
            }
            const std::string path = device.path;
            Reply reply;
            if (sd_bus_set_property(bus_, kNmService, path.c_str(), kNmDevice, "Managed",
                                    reply.error(), "b", managed ? 1 : 0) < 0) {
                CheckOpen();
                return false;
            }
            // Signals the manager sent before it answered are older than the answer; they may
            // also have ended the manager or the connection, and with them the device record.
            Drain();
            const auto found = devices_.find(interfaceName);
            if (found != devices_.end() && found->second.path == path) {
                found->second.managed = managed;
            }
            return true;
        });
    }

    bool AddToSupplicant(const std::string& interfaceName) {
        return Request([this, interfaceName] {
            if (bus_ == nullptr) {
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
                                   "CreateInterface", created.error(), created.out(), "a{sv}", 2,
                                   "Ifname", "s", interfaceName.c_str(), "Driver", "s",
                                   kSupplicantDrivers) >= 0;
            CheckOpen();
            return ok;
        });
    }

    void Reset() {
        std::lock_guard lock(mutex_);
        ++epoch_;
        wanted_.clear();
        answers_.clear();
        runsAsked_ = false;
        runsAnswered_ = false;
        managerRunsAnswer_ = false;
        WakeThread();
    }

    uint64_t MessagesRead() const { return messagesRead_; }

private:
    void StartLocked() {
        if (thread_.joinable()) {
            return;
        }
        wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        thread_ = std::thread([this] { Run(); });
    }

    // Without a connection the thread sleeps until asked: a system without a bus or manager
    // costs nothing while nobody asks, and is looked at again at most every kRetryInterval.
    void WakeIfRetryDue() {
        if (retryWhenAsked_ && Clock::now() >= *retryWhenAsked_) {
            retryWhenAsked_.reset();
            WakeThread();
        }
    }

    void WakeThread() {
        const uint64_t one = 1;
        if (wakeFd_ >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
        }
    }

    // ---- the thread ---------------------------------------------------------------------

    void Run() {
        uint64_t seenEpoch = 0;
        for (;;) {
            std::vector<std::shared_ptr<Job>> jobs;
            std::set<std::string> wanted;
            uint64_t epoch = 0;
            {
                std::lock_guard lock(mutex_);
                if (stop_) {
                    break;
                }
                jobs.swap(jobs_);
                wanted = wanted_;
                epoch = epoch_;
            }
            if (epoch != seenEpoch) {
                seenEpoch = epoch;
                Disconnect();
                nextConnect_.reset();
            }
            const auto now = Clock::now();
            if (bus_ == nullptr && (!nextConnect_ || now >= *nextConnect_)) {
                Connect();
            }
            if (bus_ != nullptr) {
                Drain();
            }
            std::vector<bool> results;
            for (const auto& job : jobs) {
                results.push_back(job->run());
            }
            if (bus_ != nullptr && managerRuns_ == true) {
                for (const std::string& name : wanted) {
                    Lookup(name);
                }
            }
            // What a request changed is known before its caller hears the answer.
            Publish(wanted, epoch);
            for (size_t i = 0; i < jobs.size(); ++i) {
                jobs[i]->answer.set_value(results[i]);
            }
            Sleep();
        }
        Disconnect();
    }

    // What the callers read: answers for the interfaces asked about when this turn began.
    void Publish(const std::set<std::string>& wanted, uint64_t epoch) {
        std::lock_guard lock(mutex_);
        if (epoch != epoch_) {
            return;  // asked about another bus meanwhile
        }
        runsAnswered_ = busAbsent_ || managerRuns_.has_value();
        managerRunsAnswer_ = !busAbsent_ && managerRuns_.value_or(false);
        retryWhenAsked_ = bus_ == nullptr ? nextConnect_ : std::nullopt;
        for (const std::string& name : wanted) {
            answers_[name] = HolderOf(name);
        }
        answered_.notify_all();
    }

    Holder HolderOf(const std::string& name) const {
        if (busAbsent_ || managerRuns_ == false) {
            return Holder::Nobody;
        }
        if (bus_ == nullptr || !managerRuns_) {
            return Holder::Unknown;
        }
        const auto device = devices_.find(name);
        if (device == devices_.end() || !device->second.known) {
            return Holder::Unknown;
        }
        return !device->second.path.empty() && device->second.managed ? Holder::Manager
                                                                      : Holder::Nobody;
    }

    // Until something arrives, a request or a question comes, or a retry is due.
    void Sleep() {
        std::optional<Clock::time_point> due;
        for (const auto& [name, device] : devices_) {
            if (device.retryAt && (!due || *device.retryAt < *due)) {
                due = device.retryAt;
            }
        }
        int timeoutMs = -1;
        if (due) {
            timeoutMs = static_cast<int>(std::max<int64_t>(
                0,
                std::chrono::duration_cast<std::chrono::milliseconds>(*due - Clock::now()).count() +
                    1));
        }
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {-1, 0, 0}};
        if (bus_ != nullptr) {
            fds[1].fd = sd_bus_get_fd(bus_);
            fds[1].events = static_cast<short>(std::max(0, sd_bus_get_events(bus_)));
            uint64_t busTimeout = 0;
            if (sd_bus_get_timeout(bus_, &busTimeout) > 0 && busTimeout != UINT64_MAX) {
                timespec ts{};
                ::clock_gettime(CLOCK_MONOTONIC, &ts);
                const uint64_t nowUs =
                    uint64_t(ts.tv_sec) * 1'000'000 + uint64_t(ts.tv_nsec) / 1000;
                const int busMs =
                    busTimeout > nowUs ? static_cast<int>((busTimeout - nowUs) / 1000 + 1) : 0;
                timeoutMs = timeoutMs < 0 ? busMs : std::min(timeoutMs, busMs);
            }
        }
        ::poll(fds, bus_ != nullptr ? 2 : 1, timeoutMs);
        uint64_t drained = 0;
        [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &drained, sizeof drained);
    }

    void Connect() {
        nextConnect_ = Clock::now() + kRetryInterval;
        busAbsent_ = DefaultBusMissing();
        managerRuns_.reset();
        if (busAbsent_) {
            return;
        }
        sd_bus* bus = nullptr;
        const std::string address = BusAddress();
        if (sd_bus_new(&bus) < 0) {
            return;
        }
        int r = sd_bus_set_address(bus, address.c_str());
        if (r >= 0) {
            r = sd_bus_set_bus_client(bus, 1);
        }
        if (r >= 0) {
            r = sd_bus_set_method_call_timeout(bus, kCallTimeoutUs);
        }
        if (r >= 0) {
            r = sd_bus_start(bus);
        }
        if (r < 0) {
            // Nothing listens there: no bus, so nobody manages anything.
            busAbsent_ = r == -ENOENT || r == -ECONNREFUSED;
            sd_bus_flush_close_unref(bus);
            return;
        }
        // The handshake, within a bound of ours: the library's own is 90 s.
        const auto deadline = Clock::now() + kHandshakeBound;
        while (sd_bus_is_ready(bus) <= 0) {
            r = sd_bus_process(bus, nullptr);
            if (r < 0) {
                busAbsent_ = r == -ECONNREFUSED || r == -ECONNRESET;
                sd_bus_flush_close_unref(bus);
                return;
            }
            if (r > 0) {
                continue;
            }
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero()) {
                sd_bus_close_unref(bus);
                return;
            }
            sd_bus_wait(bus,
                        static_cast<uint64_t>(
                            std::chrono::duration_cast<std::chrono::microseconds>(left).count()));
        }
        bus_ = bus;
        // The matches come before the owner question, so a start in between is not missed.
        if (sd_bus_add_match(bus_, nullptr, kOwnerMatch, &Watch::OnOwnerChanged, this) < 0 ||
            sd_bus_add_match(bus_, nullptr, kDeviceAddedMatch, &Watch::OnDevicesChanged, this) <
                0 ||
            sd_bus_add_match(bus_, nullptr, kDeviceRemovedMatch, &Watch::OnDevicesChanged, this) <
                0) {
            Disconnect();
            return;
        }
        Reply reply;
        if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "NameHasOwner", reply.error(), reply.out(),
                               "s", kNmService) >= 0) {
            int value = 0;
            managerRuns_ = sd_bus_message_read(reply.get(), "b", &value) >= 0 && value != 0;
        }
        ForgetDevices();
        if (!CheckOpen()) {
            return;
        }
        if (!managerRuns_) {
            Disconnect();  // the bus itself does not answer: try again later
            return;
        }
        nextConnect_.reset();  // a connection that worked may be tried again at once when lost
    }

    void Disconnect() {
        ForgetDevices();
        ReleaseStaleMatches();
        if (bus_ != nullptr) {
            sd_bus_flush_close_unref(bus_);
            bus_ = nullptr;
        }
        if (!busAbsent_) {
            managerRuns_.reset();
        }
    }

    // Their matches go with the next question the thread asks anyway: following the manager
    // asks the bus nothing.
    void ForgetDevices() {
        for (auto& [name, device] : devices_) {
            if (device.changes != nullptr) {
                staleMatches_.push_back(device.changes);
            }
        }
        devices_.clear();
    }

    void ReleaseStaleMatches() {
        for (sd_bus_slot* slot : staleMatches_) {
            sd_bus_slot_unref(slot);
        }
        staleMatches_.clear();
    }

    // False, and the connection dropped, when the bus went away.
    bool CheckOpen() {
        if (bus_ != nullptr && sd_bus_is_open(bus_) <= 0) {
            Disconnect();
        }
        return bus_ != nullptr;
    }

    // Handles every message already received, whoever it is for; never waits.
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
            ++messagesRead_;
        }
        CheckOpen();
    }

    Device& Lookup(const std::string& interfaceName) {
        Device& device = devices_[interfaceName];
        const auto now = Clock::now();
        if (device.known || (device.retryAt && now < *device.retryAt)) {
            return device;
        }
        ReleaseStaleMatches();
        sd_bus_slot_unref(device.changes);
        device = Device{};
        Reply path;
        const char* object = nullptr;
        if (sd_bus_call_method(bus_, kNmService, kNmPath, kNmService, "GetDeviceByIpIface",
                               path.error(), path.out(), "s", interfaceName.c_str()) < 0 ||
            sd_bus_message_read(path.get(), "o", &object) < 0 || object == nullptr) {
            if (sd_bus_error_has_name(path.error(), kNmUnknownDevice)) {
                device.known = true;  // until a device is added
            } else {
                device.retryAt = now + kRetryInterval;
            }
            return device;
        }
        const std::string objectPath = object;
        // Followed from before the question, so a change in between is not missed.
        const std::string match =
            "type='signal',sender='org.freedesktop.NetworkManager',path='" + objectPath +
            "',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
            "arg0='org.freedesktop.NetworkManager.Device'";
        if (sd_bus_add_match(bus_, &device.changes, match.c_str(), &Watch::OnDeviceChanged, this) <
            0) {
            device.retryAt = now + kRetryInterval;
            return device;
        }
        Reply managed;
        int value = 0;
        if (sd_bus_get_property_trivial(bus_, kNmService, objectPath.c_str(), kNmDevice, "Managed",
                                        managed.error(), 'b', &value) < 0) {
            device.changes = sd_bus_slot_unref(device.changes);
            device.retryAt = now + kRetryInterval;
            return device;
        }
        device.known = true;
        device.path = objectPath;
        device.managed = value != 0;
        return device;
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
        self->ForgetDevices();
        return 0;
    }

    static int OnDevicesChanged(sd_bus_message*, void* userdata, sd_bus_error*) {
        // An adapter plugged in or removed: the next turn asks again.
        static_cast<Watch*>(userdata)->ForgetDevices();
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

    // Shared with the callers, under the mutex.
    std::mutex mutex_;
    std::condition_variable answered_;
    bool stop_ = false;
    uint64_t epoch_ = 0;
    std::set<std::string> wanted_;
    std::map<std::string, Holder> answers_;
    bool runsAsked_ = false;
    bool runsAnswered_ = false;
    bool managerRunsAnswer_ = false;
    std::optional<Clock::time_point> retryWhenAsked_;
    std::vector<std::shared_ptr<Job>> jobs_;
    std::thread thread_;
    int wakeFd_ = -1;
    std::atomic<uint64_t> messagesRead_{0};

    // The thread's own.
    sd_bus* bus_ = nullptr;
    bool busAbsent_ = false;  // nothing listens where the bus should be
    std::optional<bool> managerRuns_;
    std::optional<Clock::time_point> nextConnect_;
    std::map<std::string, Device> devices_;
    std::vector<sd_bus_slot*> staleMatches_;
};

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

}  // namespace

Holder WhoHolds(const std::string& interfaceName) {
    return TheWatch().WhoHolds(interfaceName);
}

bool NetworkManagerMayRun() {
    return TheWatch().ManagerMayRun();
}

bool SetNetworkManagerManages(const std::string& interfaceName, bool managed) {
    return TheWatch().SetManages(interfaceName, managed);
}

bool AddInterfaceToSupplicantService(const std::string& interfaceName) {
    return TheWatch().AddToSupplicant(interfaceName);
}

void ResetSystemBus() {
    TheWatch().Reset();
}

uint64_t SystemBusMessagesRead() {
    return TheWatch().MessagesRead();
}

}  // namespace wpa
