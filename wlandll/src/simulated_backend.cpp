#include "simulated_backend.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace wlansim {

namespace {

// A person editing the file sees the change within a second; a program that calls many
// times a second does not turn its calls into a stat() three times a second.
constexpr int64_t kConfigCheckIntervalMs = 1000;
constexpr std::streamsize kMaxConfigBytes = 4 << 20;

// The radio scans without the library lock, as a driver's survey would not stop the status
// polls of another thread.
class ScanTime : public Backend::SurveyWait {
public:
    explicit ScanTime(int ms) : ms_(ms) {}
    void Wait() override {
        if (ms_ > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms_));
        }
    }

private:
    int ms_;
};

}  // namespace

int64_t Clock::Now() const {
    return manual_ ? virtual_ : RealElapsed() + offset_;
}

void Clock::SetManual(bool manual) {
    if (manual == manual_) {
        return;
    }
    const int64_t now = Now();
    manual_ = manual;
    if (manual) {
        virtual_ = now;
    } else {
        offset_ = now - RealElapsed();
    }
}

void Clock::Advance(int64_t ms) {
    if (ms <= 0) {
        return;
    }
    (manual_ ? virtual_ : offset_) += ms;
}

int64_t Clock::RealElapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 epoch_)
        .count();
}

void ConfigWatch::Watch(std::string path) {
    path_ = std::move(path);
    watching_ = true;
    stamp_ = {};
    lastCheck_.reset();
}

std::optional<std::string> ConfigWatch::Poll(int64_t now, bool force) {
    if (!watching_) {
        return std::nullopt;
    }
    if (!force && lastCheck_ && now >= *lastCheck_ && now - *lastCheck_ < kConfigCheckIntervalMs) {
        return std::nullopt;
    }
    lastCheck_ = now;
    Stamp stamp;
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        stamp = {true, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size, st.st_ino};
    }
    if (stamp == stamp_) {
        return std::nullopt;
    }
    stamp_ = stamp;
    if (!stamp.exists) {
        return std::nullopt;
    }
    std::ifstream in(path_, std::ios::binary);
    std::string text(static_cast<size_t>(kMaxConfigBytes), '\0');
    in.read(text.data(), kMaxConfigBytes);
    if (in.bad()) {
        stamp_ = {};  // try again at the next check
        return std::nullopt;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

SimulatedBackend::SimulatedBackend() {
    WatchDefaultFile();
}

// WLANSIM_CONFIG, else wlansim.ini in the working directory; the built-in environment stays
// until such a file exists.
bool SimulatedBackend::WatchDefaultFile() {
    const char* configured = std::getenv("WLANSIM_CONFIG");
    if (configured != nullptr && *configured != '\0') {
        return WatchFile(configured);
    }
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return WatchFile(ec ? std::string("wlansim.ini") : (cwd / "wlansim.ini").string());
}

bool SimulatedBackend::WatchFile(const std::string& path) {
    watch_.Watch(path);
    return LoadChangedFile(clock_.Now(), true);
}

void SimulatedBackend::LoadConfigText(const char* iniText) {
    watch_.Stop();
    sim_.LoadEnvironment(ParseEnvironment(iniText), clock_.Now());
}

bool SimulatedBackend::LoadChangedFile(int64_t now, bool force) {
    const std::optional<std::string> text = watch_.Poll(now, force);
    if (text) {
        sim_.LoadEnvironment(ParseEnvironment(*text), now);
    }
    return text.has_value();
}

int64_t SimulatedBackend::Refresh() {
    const int64_t now = clock_.Now();
    LoadChangedFile(now, false);
    sim_.Update(now);
    return now;
}

std::unique_ptr<Backend::SurveyWait> SimulatedBackend::BeginSurvey() {
    if (!sim_.IsOpen()) {
        return nullptr;
    }
    return std::make_unique<ScanTime>(clock_.manual() ? 0 : sim_.ScanMs());
}

int SimulatedBackend::EndSurvey(SurveyWait&, WlanSurveyEntry* entries) {
    now_ = Refresh();
    return sim_.SiteSurvey(entries, now_);
}

}  // namespace wlansim
