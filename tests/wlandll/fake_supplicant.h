#pragma once

// A stand-in for the supplicant daemon's control socket: a Unix datagram server on a thread
// of its own that speaks the commands the adapter library sends, holds a list of networks,
// and misbehaves as a test tells it to. Like the daemon it handles one request at a time, so
// a slow reply holds up the ones behind it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

class FakeSupplicant {
public:
    struct Network {
        int id = 0;
        std::map<std::string, std::string> fields;  // as GET_NETWORK shows them
        bool enabled = false;
        bool users = false;  // made by the test before the program, not through the socket
    };

    // Binds <directory>/<interface> (the directory must exist) and answers from now on.
    FakeSupplicant(const std::string& directory, const std::string& interfaceName);
    ~FakeSupplicant();
    FakeSupplicant(const FakeSupplicant&) = delete;
    FakeSupplicant& operator=(const FakeSupplicant&) = delete;

    const std::string& path() const { return path_; }

    // A network that is there before the program starts: the user's own, or one an earlier
    // run of the program left (then with corvane's id_str, and not the user's).
    int AddNetwork(std::map<std::string, std::string> fields, bool users = true);

    // The reply to every command starting with prefix ("" for all) is sent this much later:
    // the daemon is busy meanwhile and the requests behind wait (Hold::Others), or only
    // that reply is held back while the others are answered (Hold::ThisReply).
    enum class Hold { Others, ThisReply };
    void Delay(const std::string& prefix, std::chrono::milliseconds delay,
               Hold hold = Hold::Others);
    // Replies to commands that start with one of these ("" for all) are held back until
    // ReleaseReplies, while the daemon goes on answering the others: a test sees what the
    // library answers while the daemon has not answered yet.
    void HoldReplies(std::vector<std::string> prefixes);
    void ReleaseReplies();
    // Commands that start with none of these get no reply at all (they still take effect).
    void AnswerOnly(std::vector<std::string> prefixes);
    // Before each reply, the client's previous reply comes once more.
    void RepeatPreviousReply();
    // The nth command starting with prefix is not carried out: the daemon is killed there,
    // its socket closed and its file left behind.
    void DieAt(const std::string& prefix, int nth);
    // Sends count events to every attached client, as fast as they go; events that find a
    // client's queue full are dropped, as the daemon drops them.
    void Flood(const std::string& event, int count);
    // Sends one event to every attached client.
    void Event(const std::string& event);
    void SetStatus(std::string text);
    // SIGNAL_POLL answered with FAIL, as by a driver that cannot tell (the wired one).
    void RefuseSignalPoll();
    // How many commands started with this word so far.
    int Count(const std::string& verb) const;

    // Killed now.
    void Kill();
    // Reads nothing from now on, as a daemon stopped with SIGSTOP: requests queue up on its
    // socket until the queue is full. Continue() reads them again.
    void Stop();
    void Continue();
    bool Dead() const { return dead_; }

    // Delays dropped and what is still queued carried out (its replies reach nobody), so the
    // effects of everything the program sent are there to see. Bounded.
    void Settle();

    std::vector<Network> Networks() const;
    std::vector<std::string> Commands() const;
    // Commands that changed, removed, enabled or disabled one of the user's networks.
    std::vector<std::string> UserNetworkChanges() const;
    int Attached() const;

private:
    struct Client {
        std::string lastReply;
    };
    struct Late {
        bool held = false;  // until ReleaseReplies
        std::chrono::steady_clock::time_point due;
        std::string to;
        std::string reply;
    };
    using Delays = std::map<std::string, std::pair<std::chrono::milliseconds, Hold>>;

    void Serve();
    std::string Handle(const std::string& command, const std::string& from);
    void Send(const std::string& to, const std::string& datagram, bool waitForRoom);
    void Reply(const std::string& to, const std::string& previous, const std::string& reply);
    void SendLateReplies();
    bool WaitOut(std::chrono::milliseconds delay);
    void Die();

    std::string path_;
    int fd_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> dead_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> settling_{false};
    std::atomic<bool> busy_{false};

    std::mutex sendMutex_;  // fd_ is closed by a death on the serving thread
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Delays delays_;
    std::vector<Late> late_;  // replies held back while others are answered
    std::vector<std::string> answerOnly_;
    std::vector<std::string> hold_;
    bool repeat_ = false;
    std::string diePrefix_;
    int dieCountdown_ = 0;
    std::string status_;
    bool refuseSignalPoll_ = false;
    std::vector<Network> networks_;
    int nextId_ = 0;
    std::vector<std::string> commands_;
    std::vector<std::string> userChanges_;
    std::map<std::string, Client> clients_;
    std::vector<std::string> attached_;

    std::thread thread_;
};

// Asks again, as the program's poll timer does, until `done` holds; false after six seconds,
// so a library that never gets there fails its test, not the suite.
bool Eventually(const std::function<bool()>& done);

}  // namespace test
