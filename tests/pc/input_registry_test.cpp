/*
 * Tests how Start and StoreControllerRegInfo carry the pad mappings and sensitivity levels through
 * the registry: what Start writes, what a later Start reads back, and how out-of-range or damaged
 * stored data is treated. The helpers read and write raw values under one key of
 * HKEY_LOCAL_MACHINE, with tables stored as little-endian 32-bit words. Between runs the tests
 * call TermInput and host::ResetRegistry, and the values saved before are still read back by the
 * next Start. One test watches the settings folder to count how often the file is replaced.
 */
#include "pc_input_fixture.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <vector>

namespace {

// Every value in these tests lives under this key.
constexpr char kKey[] = "Software\\Halvorn Entertainment\\Brevanta\\1.00";

// Each word becomes four bytes, lowest first: LE32s({0x0100}) gives 00 01 00 00.
std::vector<uint8_t> LE32s(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return bytes;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that returns
// a value; size comes back as the stored length and the buffer is trimmed to it.
std::vector<uint8_t> Stored(const char* name)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    std::vector<uint8_t> data(256);
    DWORD size = static_cast<DWORD>(data.size());
    EXPECT_EQ(RegQueryValueEx(key, name, nullptr, nullptr, data.data(), &size), ERROR_SUCCESS) << name;
    data.resize(size);
    RegCloseKey(key);
    return data;
}

// Creates the key if it is absent; the type defaults to REG_BINARY, and the sensitivity values
// pass REG_DWORD.
void Store(const char* name, const std::vector<uint8_t>& data, DWORD type = REG_BINARY)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
}

// The default tables in their stored byte form.
std::vector<uint8_t> DefaultDigital()
{
    // Fourteen entries of a mask word followed by a code word, 112 bytes in all.
    return LE32s({0x8000,     0x04000022, 0x4000,     0x04000025, 0x0020,     0x04000031, 0x0010,
                  0x04000023, 0x2000,     0x04000024, 0x1000,     0x04000001, 0x0800,     0x04000017,
                  0x0200,     0,          0x0100,     0,          0x0400,     0x04000018, 0x0008,
                  0x04000032, 0x0002,     0x04000020, 0x0001,     0x04000021, 0x0004,     0x04000039});
}

TEST_F(PcInputTest, StartWritesTheMappingsInForceAndAFirstRunIgnoresStoredOnes)
{
    Start();
    EXPECT_EQ(Stored("cont1digital"), DefaultDigital());
    EXPECT_EQ(Stored("cont1analogue"), LE32s({0x040000CB, 0x4C8000CD, 0x4D0000D0, 0x040000C8}));
    std::vector<uint8_t> unassigned = DefaultDigital();
    // The fourth pad's expected table: the same masks with each code word, bytes 4 to 7 of each
    // 8-byte entry, set to zero.
    for (int i = 0; i < 14; ++i)
        for (int b = 4; b < 8; ++b)
            unassigned[8 * i + b] = 0;
    EXPECT_EQ(Stored("cont4digital"), unassigned);
    // Four code words, all zero.
    EXPECT_EQ(Stored("cont4analogue"), std::vector<uint8_t>(16, 0));

    // A rebinding is saved and read back by the next run...
    g_PadButtonMaps[0].entries[0].code = KeyCode(DIK_M);
    StoreControllerRegInfo();
    TermInput();
    host::ResetRegistry();
    SetDefaultGameKeys();
    Start();
    EXPECT_EQ(g_PadButtonMaps[0].entries[0].code, KeyCode(DIK_M));

    // ...but not by a first run, which puts the defaults back in the file.
    TermInput();
    host::ResetRegistry();
    // With g_FirstRun set, the stored M is not loaded: entry 0 returns to G and the defaults are
    // written back.
    g_FirstRun = 1;
    Start();
    EXPECT_EQ(g_PadButtonMaps[0].entries[0].code, KeyCode(DIK_G));
    EXPECT_EQ(Stored("cont1digital"), DefaultDigital());
}

// Counts the times a new settings file was put in place since the watch began.
class SettingsWrites {
public:
    // Non-blocking, so Count can drain the queued events and return instead of waiting.
    explicit SettingsWrites(const std::filesystem::path& dir) : fd_(inotify_init1(IN_NONBLOCK))
    {
        // IN_CLOSE_WRITE is watched as well, but Count only counts IN_MOVED_TO, that is, a file
        // renamed into place.
        inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~SettingsWrites() { close(fd_); }
    // Each record is a fixed header followed by len bytes of name, so the cursor moves past both.
    // Reading drains the queue, so each call reports only the replacements since the previous
    // call.
    int Count()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                if ((event->mask & IN_MOVED_TO) && event->len && std::string(event->name) == "settings")
                    ++count;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    int fd_;
};

TEST_F(PcInputTest, AStartWritesTheSettingsFileOnceAndOnlyWhenItChanges)
{
    SettingsWrites writes(dir_);
    Start();
    // The first Start writes the mappings once, not once per value.
    EXPECT_EQ(writes.Count(), 1);
    TermInput();
    host::ResetRegistry();
    Start();
    // Expected 0: the same contents written again must not replace the file.
    EXPECT_EQ(writes.Count(), 0);  // nothing changed
    g_PadButtonMaps[0].entries[0].code = KeyCode(DIK_M);
    StoreControllerRegInfo();
    EXPECT_EQ(writes.Count(), 1);
}

TEST_F(PcInputTest, StoredValuesOutOfRangeAreIgnoredAndTheDefaultsKept)
{
    std::vector<uint8_t> digital = DefaultDigital();
    auto put = [&](int entry, uint32_t mask, uint32_t code) {
        std::vector<uint8_t> pair = LE32s({mask, code});
        std::copy(pair.begin(), pair.end(), digital.begin() + 8 * entry);
    };
    put(0, kPadA, kCodeJoystick | kCodeButton | 63u << 11);  // button 63: beyond the 63 a joystick may have
    put(1, kPadB, KeyCode(DIK_M));                           // good
    put(2, 0x0040, KeyCode(DIK_H));                          // not the mask of its place
    put(3, kPadR, kCodeHat | 2u << 17 | 4u << 19);           // a hat without its joystick
    put(4, kPadZ, JoyHatCode(7, 3, kHatUp | kHatLeft));      // good
    Store("cont1digital", digital);
    Store("cont2analogue", LE32s({KeyCode(DIK_D), JoyHatCode(1, 0, 0), KeyCode(0), JoyAxisCode(2, kAxisZ)}));
    // One byte short of a full table, so the whole value is rejected and the third pad keeps its
    // unassigned defaults.
    Store("cont3digital", std::vector<uint8_t>(digital.begin(), digital.end() - 1));  // 111 bytes
    // Low (60, 25) is accepted. The medium dead zone of 5000 and the high sensitivity of
    // 0xFFFFFFFF are out of range, so the defaults 20 and 100 stay.
    Store("LowSens", LE32s({60}), REG_DWORD);
    Store("LowDZ", LE32s({25}), REG_DWORD);
    Store("MedSens", LE32s({75}), REG_DWORD);
    Store("MedDZ", LE32s({5000}), REG_DWORD);
    Store("HighSens", LE32s({0xFFFFFFFF}), REG_DWORD);
    Store("HighDZ", LE32s({10}), REG_DWORD);

    Start();
    const PadButtonTable& first = g_PadButtonMaps[0];
    // The out-of-range joystick button is dropped and entry 0 keeps its default.
    EXPECT_EQ(first.entries[0].code, KeyCode(DIK_G));
    EXPECT_EQ(first.entries[1].code, KeyCode(DIK_M));
    // A stored mask that does not belong to its place is not taken: the entry keeps kPadL and its
    // default N.
    EXPECT_EQ(first.entries[2].mask, kPadL);
    EXPECT_EQ(first.entries[2].code, KeyCode(DIK_N));
    EXPECT_EQ(first.entries[3].code, KeyCode(DIK_H));
    EXPECT_EQ(first.entries[4].code, JoyHatCode(7, 3, kHatUp | kHatLeft));
    EXPECT_EQ(g_PadAnalogueCodes[1][0], KeyCode(DIK_D));
    // Both the hat code without a hat and KeyCode(0) are expected to come out as 0.
    EXPECT_EQ(g_PadAnalogueCodes[1][1], 0u);
    EXPECT_EQ(g_PadAnalogueCodes[1][2], 0u);
    EXPECT_EQ(g_PadAnalogueCodes[1][3], JoyAxisCode(2, kAxisZ));
    EXPECT_EQ(g_PadButtonMaps[2].entries[0].code, 0u);
    EXPECT_EQ(g_SensitivityLevels[0].deadZone, 25);
    EXPECT_EQ(g_SensitivityLevels[0].sensitivity, 60);
    EXPECT_EQ(g_SensitivityLevels[1].deadZone, 20);
    EXPECT_EQ(g_SensitivityLevels[1].sensitivity, 75);
    EXPECT_EQ(g_SensitivityLevels[2].deadZone, 10);
    EXPECT_EQ(g_SensitivityLevels[2].sensitivity, 100);
}

TEST_F(PcInputTest, ADamagedSettingsFileLeavesTheDefaultsInForceAndIsNotOverwritten)
{
    // A settings file whose binary value ends in a raw control byte; Start is expected to print a
    // message containing "is ignored".
    const std::string damaged = "quarnel-registry 1\nkey HKEY_LOCAL_MACHINE \"" + std::string(kKey) +
                                "\"\nvalue \"cont1digital\" binary 00800000220000\x01\n";
    std::ofstream(settings_, std::ios::binary) << damaged;
    testing::internal::CaptureStderr();
    Start();
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("is ignored"), std::string::npos) << message;
    EXPECT_EQ(g_PadButtonMaps[0].entries[0].code, KeyCode(DIK_G));
    StoreControllerRegInfo();
    // Storing afterwards must leave the damaged file exactly as it was.
    EXPECT_EQ(Settings(), damaged);

    // The defaults stay in force for play: G presses A on the first pad.
    fake_->Key(DIK_G, true);
    Pass();
    EXPECT_EQ(g_ContPads[0].button & kPadA, kPadA);
}

}  // namespace
