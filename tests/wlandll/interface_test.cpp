/*
 * Checks the library's binary interface from the caller's side: the unmangled export names, the
 * byte layout of a survey entry, and the limit on how much the output calls write. The export test
 * opens the library by its path and looks names up, while the other tests call the functions
 * directly. The buffer tests load a simulated network as text, open the adapter and inspect the
 * raw bytes that come back, so a moved field or an overrun shows even where the types still
 * compile.
 */
#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "wlansim_fixture.h"

// C linkage keeps the name unmangled, so the linker can match it to a function compiled as C.
extern "C" int WlanDllSurveyEntrySizeInC(void);

namespace wlansim_test {
namespace {

// The names the program imports; a C++-mangled or missing export would break its link.
const char* const kExports[] = {
    "API_Initialize",
    "API_IsUnplug",
    "API_Stop",
    "API_GetWlanStandard",
    "API_GetAPIVersion",
    "API_GetMacAddress",
    "API_GetDriverDescription",
    "API_GetTxPower",
    "API_SiteSurvey",
    "API_GetStatusSignalInfo",
    "API_GetStatusLinkInfo",
    "API_GetTxRate",
    "API_GetChannel",
    "API_GetPrivacy",
    "API_GetStatusAuthStatus",
    "API_GetStatistics",
    "API_EnableZeroConfig",
    "API_IsXPConfig",
    "API_SetChannelPlanByCountry",
    "API_SetNetworkType",
    "API_SetPrivacy",
    "API_SetAuthenticationMode",
    "API_SetWEPKey",
    "API_SetDefaultKeyID",
    "API_SetWPAPSKKey",
    "API_SetWPANoneKey",
    "API_SetPreambleMode",
    "API_SetFragmentationThreshold",
    "API_SetRTSThreshold",
    "API_SetPowerSaveMode",
    "API_SetIEEEMode",
    "API_SetTxRate",
    "API_SetTxPower",
    "API_SetChannel",
    "API_SetBeaconInterval",
    "API_SetSSID",
    "WlanSim_Reset",
    "WlanSim_LoadConfigText",
    "WlanSim_UseConfigFile",
    "WlanSim_SetJournal",
    "WlanSim_SetPresent",
    "WlanSim_SetOSManager",
    "WlanSim_SetManualClock",
    "WlanSim_AdvanceMs",
    "WlanSim_NowMs",
};

TEST(InterfaceTest, LibraryExportsEveryFunctionByItsCName) {
    // RTLD_NOW resolves undefined functions during the load, so a library with an unresolved one
    // fails here and not at some later call.
    void* library = ::dlopen(WLANDLL_LIBRARY_PATH, RTLD_NOW);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const char* name : kExports) {
        // EXPECT lets the loop go on after a failure, so one run lists all the missing names.
        EXPECT_NE(::dlsym(library, name), nullptr) << name;
    }
    // Internals stay hidden, so nothing but the interface can clash with the program.
    EXPECT_EQ(::dlsym(library, "_ZN7wlansim9SimulatorC1Ev"), nullptr);
    ::dlclose(library);
}

TEST(InterfaceTest, SurveyEntryHasTheSameLayoutInC) {
    EXPECT_EQ(WlanDllSurveyEntrySizeInC(), 60);
}

class BufferTest : public WlanSimTest {};

TEST_F(BufferTest, SurveyEntryBytesSitAtTheirOffsets) {
    Load(R"([Network-1]
SSID=Layout
BSSID=02-11-22-33-44-55
Channel=7
Signal=63
Privacy=WEP
Key=A7E3C5B9D2
)");
    Open();
    // Sized with the literal 60 instead of sizeof, so the test states the layout independently of
    // the header. The alignment is needed because the call writes through a WlanSurveyEntry
    // pointer.
    alignas(WlanSurveyEntry) unsigned char raw[WLANDLL_SURVEY_CAPACITY * 60];
    ASSERT_EQ(API_SiteSurvey(reinterpret_cast<WlanSurveyEntry*>(raw)), 1);
    EXPECT_NE(raw[0], 0);  // infrastructure
    // Building the string stops at the terminator, so this also proves that there is one. From
    // offset 4 to the BSSID at 37 there are 33 bytes: 32 characters and the terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw + 4)), "Layout");
    EXPECT_EQ(std::memcmp(raw + 37, "\x02\x11\x22\x33\x44\x55", 6), 0);
    // The BSSID ends at 43 and one padding byte brings the next field to 44. A single byte is
    // enough for a small number stored little-endian, and the tolerance allows 57 to 69 around the
    // configured 63.
    EXPECT_NEAR(raw[44], 63, 6);
    EXPECT_EQ(raw[48], 7);
    int32_t wep = 0;
    // All four bytes are copied out, so the flag must be exactly 1 as a 32-bit number, with
    // nothing stray in its upper bytes.
    std::memcpy(&wep, raw + 52, 4);
    EXPECT_EQ(wep, 1);
}

// Every buffer gets exactly its documented size and not a byte more, whatever the content.
TEST_F(BufferTest, OutputsStayInsideTheirBuffers) {
    // Longer than both text buffers, since the strlen checks below expect the text to be cut to
    // the buffer size less one.
    const std::string longText(400, 'D');
    Load("[Adapter]\nDescription=" + longText + "\nDriverVersion=" + longText +
         "\n[Network-1]\nSSID=ExactlyThirtyTwoCharactersLong!!\nChannel=1\n");
    Open();
    Apply({.ssid = "ExactlyThirtyTwoCharactersLong!!"});
    Settle();

    constexpr size_t kSlack = 16;
    constexpr unsigned char kFill = 0xA5;
    // Looks at the guard bytes that follow the documented size. Neither the letter D nor a
    // terminator equals the fill value, so text running over by one byte is noticed.
    const auto untouchedAfter = [](const unsigned char* buffer, size_t size) {
        for (size_t i = size; i < size + kSlack; ++i) {
            if (buffer[i] != kFill) {
                return false;
            }
        }
        return true;
    };

    unsigned char version[WLANDLL_API_VERSION_SIZE + kSlack];
    std::memset(version, kFill, sizeof version);
    API_GetAPIVersion(reinterpret_cast<char*>(version));
    EXPECT_TRUE(untouchedAfter(version, WLANDLL_API_VERSION_SIZE));

    unsigned char description[WLANDLL_DESCRIPTION_SIZE + kSlack];
    unsigned char driver[WLANDLL_DRIVER_VERSION_SIZE + kSlack];
    std::memset(description, kFill, sizeof description);
    std::memset(driver, kFill, sizeof driver);
    API_GetDriverDescription(reinterpret_cast<char*>(description), reinterpret_cast<char*>(driver));
    EXPECT_TRUE(untouchedAfter(description, WLANDLL_DESCRIPTION_SIZE));
    EXPECT_TRUE(untouchedAfter(driver, WLANDLL_DRIVER_VERSION_SIZE));
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(description)), WLANDLL_DESCRIPTION_SIZE - 1u);
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(driver)), WLANDLL_DRIVER_VERSION_SIZE - 1u);

    unsigned char mac[WLANDLL_MAC_SIZE + kSlack];
    std::memset(mac, kFill, sizeof mac);
    API_GetMacAddress(mac);
    EXPECT_TRUE(untouchedAfter(mac, WLANDLL_MAC_SIZE));

    unsigned char ssid[WLANDLL_LINK_SSID_SIZE + kSlack];
    unsigned char bssid[WLANDLL_MAC_SIZE + kSlack];
    std::memset(ssid, kFill, sizeof ssid);
    std::memset(bssid, kFill, sizeof bssid);
    int state = 0;
    int mode = 0;
    API_GetStatusLinkInfo(&state, &mode, reinterpret_cast<char*>(ssid), bssid);
    // Fatal, because the SSID and BSSID bytes are worth comparing only once a link exists.
    ASSERT_EQ(state, 1);
    // Compared by length, so the check does not depend on a terminator after the 32nd character.
    EXPECT_EQ(std::memcmp(ssid, "ExactlyThirtyTwoCharactersLong!!", 32), 0);
    EXPECT_TRUE(untouchedAfter(ssid, WLANDLL_LINK_SSID_SIZE));
    EXPECT_TRUE(untouchedAfter(bssid, WLANDLL_MAC_SIZE));

    alignas(uint32_t) unsigned char counters[WLANDLL_STATISTICS_COUNT * 4 + kSlack];
    std::memset(counters, kFill, sizeof counters);
    API_GetStatistics(reinterpret_cast<uint32_t*>(counters));
    EXPECT_TRUE(untouchedAfter(counters, WLANDLL_STATISTICS_COUNT * 4));
}

}  // namespace
}  // namespace wlansim_test
