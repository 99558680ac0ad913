/*
 * Finds the wireless network interfaces by looking through a directory laid out like
 * /sys/class/net, normally the one NetClassDirectory returns. Each entry is tested through its
 * links alone, and the names come back with USB adapters in front.
 */
#include "wpa/interfaces.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace wpa {

std::string NetClassDirectory() {
    const char* directory = std::getenv("CORVANE_NET_CLASS_DIR");
    // A variable that is set but empty counts as unset.
    return directory != nullptr && *directory != '\0' ? directory : "/sys/class/net";
}

std::vector<std::string> WirelessInterfaces(const std::string& directory) {
    namespace fs = std::filesystem;
    std::vector<std::pair<bool, std::string>> found;  // (not USB, name)
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        const fs::path path = entry.path();
        std::error_code ignored;
        // A card of the kernel's wireless stack has one of these; a wired one has neither.
        if (!fs::exists(fs::symlink_status(path / "wireless", ignored)) &&
            !fs::exists(fs::symlink_status(path / "phy80211", ignored)))
            continue;
        // Without a readable device link, as for a virtual interface, this is empty and the entry
        // sorts with the non-USB ones.
        const std::string device = fs::read_symlink(path / "device", ignored).string();
        const bool usb = device.find("/usb") != std::string::npos;
        found.emplace_back(!usb, path.filename().string());
    }
    // False sorts before true, so (false, "wlan1") comes ahead of (true, "wlan0").
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [notUsb, name] : found)
        names.push_back(std::move(name));
    return names;
}

}  // namespace wpa
