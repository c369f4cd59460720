/*
 * Tests the registry calls against the settings file that backs them. Values set through a key
 * come back with the same bytes and types after the store is reset. Each write replaces the whole
 * file by renaming a new one over it, and a write that can't be saved changes neither the store
 * nor the file. A file that doesn't parse is reported, left untouched, and makes the store refuse
 * new keys. The fixture points the config variable at a file in a folder of its own and resets the
 * store around each test, so every test starts with no file and nothing loaded.
 */
#include "host/registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Key used by most tests; the reopen below spells it in other letter case and still succeeds.
constexpr char kKey[] = "Software\\Halvorn Entertainment\\Brevanta\\1.00";

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces the file's whole content with the text exactly as given, with no newline translation;
// used to plant damaged files and to put a plain file where the folder was.
void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class RegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel test processes apart; removing first clears anything left
        // by an earlier run with the same id.
        dir_ = fs::path(testing::TempDir()) / ("quarnel-registry-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "settings";
        // Set before the reset, so the store's next load reads this file, which doesn't exist yet.
        setenv("QUARNEL_CONFIG", file_.c_str(), 1);
        host::ResetRegistry();
    }

    void TearDown() override
    {
        // The reset comes before the variable and folder go, so no loaded state reaches the next
        // test.
        host::ResetRegistry();
        unsetenv("QUARNEL_CONFIG");
        fs::remove_all(dir_);
    }

    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
    // void; on failure the key comes back null.
    HKEY Create()
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &key, &disposition),
                  ERROR_SUCCESS);
        return key;
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(RegistryTest, ValuesSurviveARestartInTheirBytesAndTypes)
{
    HKEY key = Create();
    // Raw bytes whose stored count, not a terminator, must come back; level is a little-endian
    // dword of 75, which the file writes as 0x0000004b.
    const BYTE table[5] = {0x00, 0x80, 0x00, 0x00, 0xFF};
    const BYTE level[4] = {75, 0, 0, 0};
    ASSERT_EQ(RegSetValueEx(key, "cont1digital", 0, REG_BINARY, table, sizeof(table)), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "MedSens", 0, REG_DWORD, level, sizeof(level)), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A handle is dead once closed, so closing it again is refused.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // Drops everything loaded, so the key below must come from the file.
    host::ResetRegistry();  // as a new run would
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\HALVORN ENTERTAINMENT\\brevanta\\1.00", 0, KEY_READ,
                           &key),
              ERROR_SUCCESS);
    BYTE data[8] = {};
    DWORD type = 0;
    // Two bytes are too few for the five stored, so the call answers ERROR_MORE_DATA and sets size
    // to the five needed; the value name's case also differs from the one that was set.
    DWORD size = 2;
    EXPECT_EQ(RegQueryValueEx(key, "CONT1DIGITAL", nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    size = sizeof(data);
    ASSERT_EQ(RegQueryValueEx(key, "cont1digital", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size),
              std::string(reinterpret_cast<const char*>(table), 5));
    size = sizeof(data);
    ASSERT_EQ(RegQueryValueEx(key, "MedSens", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(data[0], 75);
    // A value never set answers ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegQueryValueEx(key, "LowSens", nullptr, &type, data, &size), ERROR_FILE_NOT_FOUND);

    std::string text = ReadFile(file_);
    // rfind at position 0 checks that the file starts with its header line.
    EXPECT_EQ(text.rfind("quarnel-registry 1\n", 0), 0u);
    EXPECT_NE(text.find("key HKEY_LOCAL_MACHINE \"Software\\Halvorn Entertainment\\Brevanta\\1.00\"\n"),
              std::string::npos);
    // Binary values are written as two lowercase hex digits per byte, and dwords as 0x followed by
    // eight hex digits.
    EXPECT_NE(text.find("value \"cont1digital\" binary 00800000ff\n"), std::string::npos);
    EXPECT_NE(text.find("value \"MedSens\" dword 0x0000004b\n"), std::string::npos);
}

TEST_F(RegistryTest, WritesReplaceTheFileWholeAndLeaveNoScraps)
{
    HKEY key = Create();
    const BYTE first[3] = {1, 2, 3};
    ASSERT_EQ(RegSetValueEx(key, "a", 0, REG_BINARY, first, 3), ERROR_SUCCESS);
    std::string before = ReadFile(file_);

    // A reader holding the old file keeps seeing all of it: the new one is
    // renamed over it, not written into it.
    std::ifstream reader(file_, std::ios::binary);
    const BYTE second[3] = {4, 5, 6};
    // This write replaces the file, yet the reader opened above still reads the old content in
    // full.
    ASSERT_EQ(RegSetValueEx(key, "b", 0, REG_BINARY, second, 3), ERROR_SUCCESS);
    std::stringstream seen;
    seen << reader.rdbuf();
    EXPECT_EQ(seen.str(), before);
    EXPECT_NE(ReadFile(file_).find("value \"b\" binary 040506"), std::string::npos);

    // Only the settings file is left in the folder, so no temporary file from the rename remains.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    struct stat info;
    ASSERT_EQ(stat(file_.c_str(), &info), 0);
    // No permission bits are set for group or others.
    EXPECT_EQ(info.st_mode & 0077, 0u);  // settings are the user's own
}

TEST_F(RegistryTest, AFailedWriteChangesNothing)
{
    HKEY key = Create();
    const BYTE old[1] = {7};
    ASSERT_EQ(RegSetValueEx(key, "v", 0, REG_BINARY, old, 1), ERROR_SUCCESS);
    std::string before = ReadFile(file_);

    // Make the folder unusable for the new file: replace it with a file.
    fs::path moved = dir_.string() + ".moved";
    // With the folder moved away and a plain file at its path, no new file can be made there.
    fs::rename(dir_, moved);
    WriteFile(dir_, "not a folder");
    testing::internal::CaptureStderr();
    const BYTE next[1] = {8};
    EXPECT_EQ(RegSetValueEx(key, "v", 0, REG_BINARY, next, 1), ERROR_WRITE_FAULT);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write the settings file"),
              std::string::npos);

    BYTE data[1] = {};
    DWORD size = 1;
    // The value in memory is still 7, so a write that can't be saved isn't applied to the store
    // either.
    ASSERT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(data[0], 7);  // the store kept what the file holds
    fs::remove(dir_);
    fs::rename(moved, dir_);
    // Once the folder is back, its file holds the old content byte for byte.
    EXPECT_EQ(ReadFile(file_), before);
}

TEST_F(RegistryTest, DamagedOrForeignFilesAreIgnoredAndLeftAlone)
{
    const std::string good =
        "quarnel-registry 1\nkey HKEY_LOCAL_MACHINE \"Software\\Halvorn Entertainment\\Brevanta\\1.00\"\n";
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"[Settings]\nvolume=3\n", "not a settings file"},
        {"quarnel-registry 2\n", "another version"},
        {good + "value \"x\" binary 0g\n", "line 3: bad hex bytes"},
        {good + "value \"x\" binary 012\n", "line 3: bad hex bytes"},
        {good + "value \"x\" dword 0x100000000\n", "line 3: bad dword"},
        {good + "value \"x\" string abc\n", "line 3: unknown value type"},
        {good + "value \"x\" binary 00\nvalue \"X\" binary 01\n", "line 4: value given twice"},
        {"quarnel-registry 1\nvalue \"x\" binary 00\n", "line 2: value outside a key"},
        {"quarnel-registry 1\nkey HKEY_USERS \"a\"\n", "line 2: unknown root key"},
        {"quarnel-registry 1\nkey HKEY_LOCAL_MACHINE \"a\n", "line 2: bad key name"},
        // Cut inside its last line: the dword lost a digit.
        {good + "value \"x\" dword 0x0000004", "cut short"},
    };
    // For each damaged file, the whole file is ignored even where its first lines are valid, so
    // the key is not found. stderr gives the reason and says the file is left as it is. Creating a
    // key is refused, so the store never overwrites the file, and the file's bytes stay as
    // written.
    for (const auto& c : cases) {
        WriteFile(file_, c.text);
        host::ResetRegistry();
        testing::internal::CaptureStderr();
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << c.text;
        std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(c.why), std::string::npos) << message;
        EXPECT_NE(message.find("left as it is"), std::string::npos);
        EXPECT_EQ(
            RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
        EXPECT_EQ(ReadFile(file_), c.text);
    }
}

TEST_F(RegistryTest, AFileNamedInAMissingFolderIsReportedAndNoFolderMade)
{
    const fs::path named = dir_ / "no" / "such" / "settings";
    setenv("QUARNEL_CONFIG", named.c_str(), 1);
    host::ResetRegistry();
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    // Creating the key needs a write, which fails because the named folders are missing; the store
    // makes no folders for a path it was given.
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_WRITE_FAULT);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write the settings file"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(RegistryTest, TheFileLivesInTheUsersConfigurationFolder)
{
    unsetenv("QUARNEL_CONFIG");
    // With no override, an absolute XDG_CONFIG_HOME puts the file in a folder named for the
    // program inside it, and here that missing folder is made on the first write.
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    host::ResetRegistry();
    EXPECT_EQ(host::SettingsFilePath(), (dir_ / "quarnel" / "settings").string());
    HKEY key = Create();
    const BYTE one[1] = {1};
    EXPECT_EQ(RegSetValueEx(key, "v", 0, REG_BINARY, one, 1), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(dir_ / "quarnel" / "settings"));

    // A relative XDG_CONFIG_HOME is passed over in favour of .config under HOME.
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: ignored
    setenv("HOME", dir_.c_str(), 1);
    host::ResetRegistry();
    EXPECT_EQ(host::SettingsFilePath(), (dir_ / ".config" / "quarnel" / "settings").string());
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
