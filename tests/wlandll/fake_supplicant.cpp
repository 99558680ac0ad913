/*
 * Answers a wireless control protocol over a Unix datagram socket from one serving thread, while
 * the test's thread scripts faults and reads back what happened. Serve takes a command, records
 * it, applies the scripted delay, hold or death, lets Handle change the network list and build the
 * reply, then sends it or parks it in late_. mutex_ guards the script and the records, sendMutex_
 * guards the descriptor, and Send takes both in turn, so it must be called with neither held. A
 * byte in the wake pipe gets Serve out of poll when the test changes something it has to notice.
 */
#include "fake_supplicant.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace test {

namespace {

constexpr char kListHeader[] = "network id / ssid / bssid / flags\n";
// The frequency matches the one in kSignal, so status and signal describe the same link until
// SetStatus replaces this text.
constexpr char kDefaultStatus[] =
    "bssid=02:00:00:00:00:01\nfreq=2437\nssid=Cafe\nid=0\nmode=station\n"
    "pairwise_cipher=NONE\nkey_mgmt=NONE\nwpa_state=COMPLETED\naddress=02:00:00:00:00:99\n";
constexpr char kSignal[] = "RSSI=-60\nLINKSPEED=11\nNOISE=-95\nFREQUENCY=2437\n";

bool StartsWith(const std::string& text, const std::string& prefix) {
    // An empty prefix matches every text, which is how "" comes to mean all commands. A text
    // shorter than the prefix does not match.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Splits at single spaces into at most `most` words, the last of which keeps the rest with its
// spaces. With 4, `SET_NETWORK 0 ssid "My Cafe"` gives `"My Cafe"` as the fourth word. The result
// has at least one element, even for an empty command, so Handle may read w[0].
std::vector<std::string> Words(const std::string& command, size_t most) {
    std::vector<std::string> words;
    size_t start = 0;
    while (words.size() + 1 < most) {
        const size_t space = command.find(' ', start);
        if (space == std::string::npos) {
            break;
        }
        words.push_back(command.substr(start, space - start));
        start = space + 1;
    }
    words.push_back(command.substr(start));
    return words;
}

sockaddr_un Address(const std::string& name, socklen_t& length) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, name.data(), std::min(name.size(), sizeof a.sun_path));
    // The length counts the name's bytes without a terminator, so an abstract name, which begins
    // with a zero byte, keeps its exact identity.
    length = static_cast<socklen_t>(sizeof(sa_family_t) + name.size());
    return a;
}

}  // namespace

FakeSupplicant::FakeSupplicant(const std::string& directory, const std::string& interfaceName)
    : path_(directory + "/" + interfaceName), status_(kDefaultStatus) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    sockaddr_un self = Address(path_, length);
    // bind creates the socket's file and fails if the path already exists, for instance because a
    // killed daemon left its file there.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&self), length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot bind " + path_ + ": " + std::strerror(errno));
    }
    // The thread starts last, because Serve polls both the socket and the pipe from its first
    // pass.
    thread_ = std::thread([this] { Serve(); });
}

FakeSupplicant::~FakeSupplicant() {
    // Read before Kill, which sets dead_ itself. A daemon that died during the test leaves its
    // file behind; one that was still alive removes it here.
    const bool wasDead = dead_;
    Kill();
    if (!wasDead) {
        ::unlink(path_.c_str());
    }
    ::close(wake_[0]);
    ::close(wake_[1]);
}

int FakeSupplicant::AddNetwork(std::map<std::string, std::string> fields, bool users) {
    std::lock_guard lock(mutex_);
    Network n;
    // Ids come from the counter that ADD_NETWORK also uses, so the two kinds of network never
    // collide. Unlike one added over the socket, this network is enabled from the start.
    n.id = nextId_++;
    n.fields = std::move(fields);
    n.enabled = true;
    n.users = users;
    networks_.push_back(std::move(n));
    return networks_.back().id;
}

void FakeSupplicant::Delay(const std::string& prefix, std::chrono::milliseconds delay, Hold hold) {
    std::lock_guard lock(mutex_);
    // A second call with the same prefix replaces the earlier delay.
    delays_[prefix] = {delay, hold};
}

void FakeSupplicant::HoldReplies(std::vector<std::string> prefixes) {
    std::lock_guard lock(mutex_);
    hold_ = std::move(prefixes);
}

void FakeSupplicant::ReleaseReplies() {
    {
        std::lock_guard lock(mutex_);
        // Clearing the prefixes lets later replies through, and the loop makes the parked ones due
        // now. The wake byte is needed because held replies give poll no timeout, so the thread
        // may be sleeping without limit.
        hold_.clear();
        for (Late& l : late_) {
            if (l.held) {
                l.held = false;
                l.due = std::chrono::steady_clock::now();
            }
        }
    }
    [[maybe_unused]] const ssize_t ignored = ::write(wake_[1], "x", 1);
}

void FakeSupplicant::AnswerOnly(std::vector<std::string> prefixes) {
    std::lock_guard lock(mutex_);
    answerOnly_ = std::move(prefixes);
}

void FakeSupplicant::RepeatPreviousReply() {
    std::lock_guard lock(mutex_);
    repeat_ = true;
}

void FakeSupplicant::DieAt(const std::string& prefix, int nth) {
    std::lock_guard lock(mutex_);
    diePrefix_ = prefix;
    // Counts from this call on: with 2, the first match lowers it to 1 and the second to 0, where
    // the daemon dies.
    dieCountdown_ = nth;
}

void FakeSupplicant::SetStatus(std::string text) {
    std::lock_guard lock(mutex_);
    status_ = std::move(text);
}

void FakeSupplicant::RefuseSignalPoll() {
    std::lock_guard lock(mutex_);
    refuseSignalPoll_ = true;
}

int FakeSupplicant::Count(const std::string& verb) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(commands_.begin(), commands_.end(), [&](const auto& c) {
        // The added space keeps longer verbs apart: counting SET leaves out `SET_NETWORK 0 ...`.
        return c == verb || StartsWith(c, verb + " ");
    }));
}

void FakeSupplicant::Event(const std::string& event) {
    Flood(event, 1);
}

void FakeSupplicant::Flood(const std::string& event, int count) {
    std::vector<std::string> to;
    {
        // The addresses are copied because Send locks mutex_ itself when it drops a vanished
        // client, and this mutex cannot be locked twice by one thread.
        std::lock_guard lock(mutex_);
        to = attached_;
    }
    // The level in angle brackets marks an unsolicited message, which lets a client tell it from a
    // reply.
    const std::string datagram = "<3>" + event;
    for (int i = 0; i < count; ++i) {
        for (const std::string& client : to) {
            Send(client, datagram, false);
        }
    }
}

void FakeSupplicant::Stop() {
    stopped_ = true;
}

void FakeSupplicant::Continue() {
    stopped_ = false;
    // While stopped, Serve waits on the pipe alone and without a timeout, so clearing the flag
    // would not be enough to wake it.
    [[maybe_unused]] const ssize_t ignored = ::write(wake_[1], "x", 1);
}

void FakeSupplicant::Kill() {
    // The flag is set before either wake-up: the condition variable ends a delay in WaitOut, the
    // byte ends poll. The socket is closed after the join, so the serving thread cannot be using
    // the descriptor. Calling this again, or after DieAt struck, does no harm, since the join and
    // the close each check first.
    stop_ = true;
    changed_.notify_all();
    if (wake_[1] >= 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(wake_[1], "x", 1);
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    Die();
}

void FakeSupplicant::Die() {
    // Flood and Settle use fd_ from the test's thread, so closing it and setting it to -1 must
    // happen as one step for them.
    std::lock_guard lock(sendMutex_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    dead_ = true;
}

void FakeSupplicant::Settle() {
    stopped_ = false;
    // Stays set for the rest of the object's life, so delays and holds no longer apply to commands
    // that come later.
    settling_ = true;
    changed_.notify_all();
    if (wake_[1] >= 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(wake_[1], "x", 1);
    }
    // Whatever the program sent is in the socket's queue or being handled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        bool queued = false;
        {
            std::lock_guard lock(sendMutex_);
            pollfd p{fd_, POLLIN, 0};
            queued = fd_ >= 0 && ::poll(&p, 1, 0) != 0;
        }
        bool holding = false;
        {
            std::lock_guard lock(mutex_);
            holding = !late_.empty();
        }
        // Serve sets busy_ before it takes a command off the socket and clears it after the
        // command's effects are recorded. An empty queue alone could therefore still hide a
        // command half done.
        if (dead_ || (!busy_ && !queued && !holding && !busy_)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<FakeSupplicant::Network> FakeSupplicant::Networks() const {
    std::lock_guard lock(mutex_);
    return networks_;
}

std::vector<std::string> FakeSupplicant::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<std::string> FakeSupplicant::UserNetworkChanges() const {
    std::lock_guard lock(mutex_);
    return userChanges_;
}

int FakeSupplicant::Attached() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(attached_.size());
}

bool FakeSupplicant::WaitOut(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // The wait releases mutex_, so the test can go on reading records during a delay. Settling
    // cuts the wait short but still returns true, and the command is carried out; false comes back
    // just for a shutdown.
    changed_.wait_for(lock, delay, [this] { return stop_.load() || settling_.load(); });
    return !stop_;
}

void FakeSupplicant::Send(const std::string& to, const std::string& datagram, bool waitForRoom) {
    socklen_t length = 0;
    const sockaddr_un address = Address(to, length);
    // A reply finds room once the client has read its events; an event that finds no room is
    // lost, as the daemon loses it.
    for (int attempt = 0; attempt < (waitForRoom ? 500 : 1); ++attempt) {
        {
            std::lock_guard lock(sendMutex_);
            if (fd_ < 0) {
                return;
            }
            if (::sendto(fd_, datagram.data(), datagram.size(), MSG_DONTWAIT,
                         reinterpret_cast<const sockaddr*>(&address), length) >= 0) {
                return;
            }
        }
        if (errno != EAGAIN) {
            // The client's socket is closed or its file is gone, so it stops counting as attached.
            // sendMutex_ was released above, so the two mutexes are never held together here.
            if (errno == ECONNREFUSED || errno == ENOENT) {
                std::lock_guard lock(mutex_);
                attached_.erase(std::remove(attached_.begin(), attached_.end(), to),
                                attached_.end());
            }
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void FakeSupplicant::Reply(const std::string& to, const std::string& previous,
                           const std::string& reply) {
    if (!previous.empty()) {
        Send(to, previous, true);
    }
    Send(to, reply, true);
}

void FakeSupplicant::SendLateReplies() {
    // Due replies are moved out under the lock and sent after it, since Send may sleep and may
    // need mutex_. While settling, held replies go out too, whatever their due time.
    std::vector<Late> due;
    {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        for (auto it = late_.begin(); it != late_.end();) {
            if (settling_ || (!it->held && it->due <= now)) {
                due.push_back(std::move(*it));
                it = late_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Late& l : due) {
        Send(l.to, l.reply, true);
    }
}

void FakeSupplicant::Serve() {
    std::vector<char> buffer(4096);
    while (!stop_) {
        int waitMs = -1;
        {
            std::lock_guard lock(mutex_);
            for (const Late& l : late_) {
                if (l.held) {
                    continue;
                }
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      l.due - std::chrono::steady_clock::now())
                                      .count();
                // The cast drops fractions, so one is added: 2.7 ms left becomes 2 and then 3.
                // Waking early would find nothing due and spin until the time came. An overdue
                // reply gives 0, and the soonest reply sets the timeout.
                const int ms = left < 0 ? 0 : static_cast<int>(left) + 1;
                waitMs = waitMs < 0 ? ms : std::min(waitMs, ms);
            }
        }
        if (settling_ && waitMs >= 0) {
            waitMs = 0;
        }
        // poll skips a negative descriptor, so a stopped daemon leaves requests in the socket's
        // queue, where they pile up until senders find it full.
        pollfd p[2] = {{stopped_ ? -1 : fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const int ready = ::poll(p, 2, stopped_ ? -1 : waitMs);
        if ((p[1].revents & POLLIN) != 0) {
            char drained[16];
            // The pipe does not block, so reading ends once it is empty. Bytes left behind would
            // make each later poll return at once.
            while (::read(wake_[0], drained, sizeof drained) > 0) {
            }
        }
        SendLateReplies();
        if (ready <= 0 || stop_ || (p[0].revents & POLLIN) == 0) {
            continue;
        }
        busy_ = true;
        sockaddr_un from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            busy_ = false;
            continue;
        }
        const std::string command(buffer.data(), static_cast<size_t>(n));
        // The name is cut by the length the kernel reports, not at a zero byte, so Address can
        // rebuild it for the answer. A sender without a bound name gives an empty string.
        const std::string address(
            from.sun_path, fromLength > sizeof(sa_family_t) ? fromLength - sizeof(sa_family_t) : 0);

        std::chrono::milliseconds delay{0};
        Hold hold = Hold::Others;
        bool held = false;
        bool answer = true;
        bool die = false;
        {
            std::lock_guard lock(mutex_);
            commands_.push_back(command);
            for (const auto& [prefix, how] : delays_) {
                // Of several matching prefixes the longest delay wins and brings its own hold
                // mode. With 100 ms for "" and 300 ms for "SCAN", both SCAN and SCAN_RESULTS wait
                // 300 ms.
                if (StartsWith(command, prefix) && how.first > delay) {
                    delay = how.first;
                    hold = how.second;
                }
            }
            held = !settling_ && std::any_of(hold_.begin(), hold_.end(), [&](const std::string& p) {
                return StartsWith(command, p);
            });
            answer = answerOnly_.empty() ||
                     std::any_of(answerOnly_.begin(), answerOnly_.end(),
                                 [&](const std::string& p) { return StartsWith(command, p); });
            if (!diePrefix_.empty() && StartsWith(command, diePrefix_)) {
                // The fatal command is already in commands_, but the thread ends before Handle, so
                // it has no effect and no reply.
                die = --dieCountdown_ == 0;
            }
        }
        if (die) {
            Die();
            busy_ = false;
            return;
        }
        const bool late = !settling_ && delay.count() > 0;
        // With Hold::Others the wait comes before Handle, so the command's effect is late as well.
        // With Hold::ThisReply the effect is immediate and the reply alone is parked further down.
        if (late && hold == Hold::Others && !WaitOut(delay)) {
            busy_ = false;
            return;
        }
        std::string previous;
        std::string reply;
        {
            std::lock_guard lock(mutex_);
            reply = Handle(command, address);
            Client& client = clients_[address];
            // The previous reply is fetched before it is overwritten, and it is empty for a
            // client's first command, when there is nothing to repeat. Replies that were never
            // sent are remembered too.
            previous = repeat_ ? client.lastReply : std::string();
            client.lastReply = reply;
            // A hold takes precedence over a delay. The due time stored here has no effect until
            // ReleaseReplies replaces it.
            if (answer && held) {
                late_.push_back({true, std::chrono::steady_clock::now(), address, reply});
                answer = false;
            } else if (answer && late && hold == Hold::ThisReply) {
                late_.push_back({false, std::chrono::steady_clock::now() + delay, address, reply});
                answer = false;
            }
        }
        if (answer) {
            Reply(address, previous, reply);
        }
        busy_ = false;
    }
}

// Called with mutex_ held.
std::string FakeSupplicant::Handle(const std::string& command, const std::string& from) {
    const auto network = [this](const std::string& id) -> Network* {
        for (Network& n : networks_) {
            // Ids are compared as text, so "all" or "01" finds no network and ends in FAIL.
            if (std::to_string(n.id) == id) {
                return &n;
            }
        }
        return nullptr;
    };
    const auto touch = [this, &command](const Network* n) {
        if (n != nullptr && n->users) {
            // Each change to a network marked as the user's is kept word for word, which lets a
            // test prove that the program left those alone.
            userChanges_.push_back(command);
        }
    };
    const std::vector<std::string> w = Words(command, 4);
    const std::string& verb = w[0];
    if (verb == "PING") {
        return "PONG\n";
    }
    if (verb == "ATTACH") {
        attached_.push_back(from);
        return "OK\n";
    }
    if (verb == "DETACH") {
        attached_.erase(std::remove(attached_.begin(), attached_.end(), from), attached_.end());
        return "OK\n";
    }
    if (verb == "STATUS") {
        return status_;
    }
    if (verb == "SIGNAL_POLL") {
        return refuseSignalPoll_ ? "FAIL\n" : kSignal;
    }
    if (verb == "GET" && w.size() == 2) {
        return w[1] == "version" ? "2.10" : "FAIL\n";
    }
    if (verb == "SET" || verb == "REASSOCIATE" || verb == "SCAN" || verb == "SIGNAL_MONITOR") {
        return "OK\n";
    }
    if (verb == "SCAN_RESULTS") {
        return "bssid / frequency / signal level / flags / ssid\n";
    }
    if (verb == "LIST_NETWORKS") {
        std::ostringstream list;
        list << kListHeader;
        for (const Network& n : networks_) {
            const auto ssid = n.fields.find("ssid");
            list << n.id << '\t' << (ssid != n.fields.end() ? ssid->second : "") << "\tany\t"
                 << (n.enabled ? "" : "[DISABLED]") << '\n';
        }
        return list.str();
    }
    if (verb == "ADD_NETWORK") {
        Network n;
        // The counter never goes back, so the id of a removed network is not given out again. The
        // new network is disabled and has no fields until the client sets them.
        n.id = nextId_++;
        networks_.push_back(n);
        return std::to_string(n.id) + "\n";
    }
    // From here on a command needs an existing network. A known verb with a missing or unknown id
    // gets FAIL, other verbs count as unknown.
    Network* n = w.size() >= 2 ? network(w[1]) : nullptr;
    if (n == nullptr) {
        return verb == "GET_NETWORK" || verb == "SET_NETWORK" || verb == "REMOVE_NETWORK" ||
                       verb == "ENABLE_NETWORK" || verb == "DISABLE_NETWORK"
                   ? "FAIL\n"
                   : "UNKNOWN COMMAND\n";
    }
    if (verb == "GET_NETWORK" && w.size() == 3) {
        const auto field = n->fields.find(w[2]);
        return field != n->fields.end() ? field->second : "FAIL\n";
    }
    if (verb == "SET_NETWORK" && w.size() == 4) {
        touch(n);
        // The value is stored as sent, quotes included, so GET_NETWORK and LIST_NETWORKS give back
        // the same text.
        n->fields[w[2]] = w[3];
        return "OK\n";
    }
    if (verb == "ENABLE_NETWORK" || verb == "DISABLE_NETWORK") {
        touch(n);
        n->enabled = verb == "ENABLE_NETWORK";
        return "OK\n";
    }
    if (verb == "REMOVE_NETWORK") {
        // Recorded before the erase, because n points into the vector and no longer refers to this
        // network afterwards. Its distance from the start of the data is the index to erase.
        touch(n);
        networks_.erase(networks_.begin() + (n - networks_.data()));
        return "OK\n";
    }
    return "UNKNOWN COMMAND\n";
}

bool Eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last question after the deadline, so a condition that came true during the final sleep
    // still counts.
    return done();
}

}  // namespace test
