// Where no interface is named and no simulation asked for, the library takes the card the
// kernel lists, from a folder laid out like /sys/class/net.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_supplicant.h"
#include "support/scratch_dir.h"
#include "wlandll/wlandll.h"
#include "wlandll/wlansim_control.h"
#include "wpa/interfaces.h"

namespace {

namespace fs = std::filesystem;

// The kinds differ in what List puts in the folder: Wireless and UsbWireless get a `wireless`
// folder, Phy has just a phy80211 link, and Wired has neither. UsbWireless also differs in its
// device link, whose path runs through a USB bus.
enum class Kind { Wired, Wireless, Phy, UsbWireless };

// One interface of the listing, as the kernel shows it.
void List(const fs::path& root, const std::string& name, Kind kind) {
    const fs::path dir = root / name;
    fs::create_directories(dir);
    if (kind == Kind::Wireless || kind == Kind::UsbWireless)
        fs::create_directory(dir / "wireless");
    // The link's target does not exist in the scratch folder, and creating a link does not require
    // it. The card must therefore be recognised by the link itself.
    if (kind == Kind::Phy)
        fs::create_directory_symlink("../../ieee80211/phy0", dir / "phy80211");
    fs::create_directory_symlink(kind == Kind::UsbWireless
                                     ? "../../../devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0"
                                     : "../../../devices/pci0000:00/0000:00:1c.0/0000:02:00.0",
                                 dir / "device");
}

// `name` also becomes the suffix of the test's name, so it has to be made of letters and digits.
// `expected` is compared in order.
struct ListingCase {
    const char* name;
    std::vector<std::pair<std::string, Kind>> listed;
    std::vector<std::string> expected;
};
// GoogleTest finds this by argument lookup and shows the case's name in its messages instead of
// raw bytes.
void PrintTo(const ListingCase& c, std::ostream* os) {
    *os << c.name;
}

class Listing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(Listing, WirelessCardsUsbFirst) {
    test::ScratchDir dir;
    for (const auto& [name, kind] : GetParam().listed)
        List(dir.path(), name, kind);
    EXPECT_EQ(wpa::WirelessInterfaces(dir.path().string()), GetParam().expected);
}

// The inputs are chosen so that a simpler order would fail: by name alone wlp3s0 would come before
// wlx0024a5, and wlan1 is created before wlan0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Listing,
    ::testing::Values(ListingCase{"WiredOnly", {{"eth0", Kind::Wired}, {"lo", Kind::Wired}}, {}},
                      ListingCase{
                          "OneCard", {{"eth0", Kind::Wired}, {"wlan0", Kind::Wireless}}, {"wlan0"}},
                      ListingCase{"PhyLinkAlone", {{"wlp3s0", Kind::Phy}}, {"wlp3s0"}},
                      ListingCase{"UsbBeforeBuiltIn",
                                  {{"wlp3s0", Kind::Wireless}, {"wlx0024a5", Kind::UsbWireless}},
                                  {"wlx0024a5", "wlp3s0"}},
                      ListingCase{"ByNameWithinAKind",
                                  {{"wlan1", Kind::Wireless}, {"wlan0", Kind::Wireless}},
                                  {"wlan0", "wlan1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Listing, AMissingFolderListsNothing) {
    EXPECT_TRUE(wpa::WirelessInterfaces("/nonexistent/corvane/net").empty());
}

// The library as the program meets it, with the environment of a machine.
class Discovery : public ::testing::Test {
protected:
    void SetUp() override {
        // Variables set on the developer's machine could switch the simulation on or name another
        // interface, so they are taken away for the test. The optional keeps an unset variable
        // apart from an empty one, and TearDown restores each as it was.
        for (const char* name : {"WLANSIM", "WLANSIM_CONFIG", "CORVANE_WLAN_INTERFACE"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(
                name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        net_ = dir_.path() / "net";
        control_ = dir_.path() / "ctrl";
        fs::create_directories(net_);
        fs::create_directory(control_);
        ::chmod(control_.c_str(), 0750);
        ::setenv("CORVANE_NET_CLASS_DIR", net_.c_str(), 1);
        ::setenv("CORVANE_WPA_CTRL_DIR", control_.c_str(), 1);
    }
    void TearDown() override {
        // The library is stopped while its daemon still runs, so it can finish its exchange with
        // it. The reset comes last, once the variables no longer point at this test's folders.
        API_Stop();
        daemon_.reset();
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        ::unsetenv("CORVANE_NET_CLASS_DIR");
        ::unsetenv("CORVANE_WPA_CTRL_DIR");
        WlanSim_Reset();
    }

    // Declared first and so destroyed last: the folder outlives the daemon whose socket lies in
    // it.
    test::ScratchDir dir_;
    fs::path net_, control_;
    std::unique_ptr<test::FakeSupplicant> daemon_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Discovery, TheCardTheKernelListsIsTaken) {
    List(net_, "lo", Kind::Wireless);  // the loopback interface stands in for the card
    // The socket bears the interface's name, which is how the library gets from the listed card to
    // its daemon.
    daemon_ = std::make_unique<test::FakeSupplicant>(control_.string(), "lo");
    // Reset once the folder and the daemon are in place, so that the library starts afresh with
    // both there to find.
    WlanSim_Reset();
    EXPECT_EQ(API_Initialize(), 1);
    EXPECT_EQ(API_IsUnplug(), 0);
}

TEST_F(Discovery, WithoutACardTheLibraryWaitsForOne) {
    List(net_, "eth0", Kind::Wired);
    WlanSim_Reset();
    EXPECT_EQ(API_Initialize(), 0);
    EXPECT_EQ(API_IsUnplug(), 1);

    List(net_, "lo", Kind::Wireless);  // plugged in later
    daemon_ = std::make_unique<test::FakeSupplicant>(control_.string(), "lo");
    // No reset comes before this call: the library has to look at the listing again by itself
    // after its first attempt failed.
    EXPECT_EQ(API_Initialize(), 1);
}

// Asked for, the simulation answers whatever the machine has.
TEST_F(Discovery, TheSimulationWhereItIsAskedFor) {
    // Each variable is tried alone and must be enough. The second names a file that does not
    // exist, which still selects the simulation. The listing is empty here, so success cannot come
    // from a real card.
    for (const auto& [name, value] :
         {std::pair{"WLANSIM", "1"}, std::pair{"WLANSIM_CONFIG", "/nonexistent/wlansim.ini"}}) {
        SCOPED_TRACE(name);
        ::setenv(name, value, 1);
        WlanSim_Reset();
        EXPECT_EQ(API_Initialize(), 1) << "the simulated adapter is plugged in";
        // Stopping and unsetting at the end of a pass keeps the first variable from deciding the
        // second pass.
        API_Stop();
        ::unsetenv(name);
    }
}

}  // namespace
