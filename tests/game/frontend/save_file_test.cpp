// The save file steps of the frame render: one-shot requests, the write
// before the load, and files that cannot be opened or are too long.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "frontend/game_data.h"
#include "frontend/save_block.h"
#include "frontend/save_file.h"

namespace {

class SaveFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / ("quarnel_save_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        setenv("QUARNEL_USER_DATA", dir_.c_str(), 1);
        parsed_.clear();
        parses_ = 0;
        g_SaveLoadParser = Parse;
    }
    void TearDown() override
    {
        g_SaveLoadParser = nullptr;
        g_PendingSave = nullptr;
        g_PendingSaveLoad = nullptr;
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
        unsetenv("QUARNEL_USER_DATA");
    }

    static void WriteFile(const std::vector<uint8_t>& bytes)
    {
        std::FILE* f = std::fopen("newfile.dat", "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    static uint32_t Parse(const uint8_t* data, uint32_t length)
    {
        parsed_.assign(data, data + length);
        ++parses_;
        return 1;
    }

    static inline std::vector<uint8_t> parsed_;
    static inline int parses_ = 0;
    static inline uint8_t buffer_[kSaveImageSize];
    std::filesystem::path dir_, previous_;
};

TEST_F(SaveFileTest, ASaveAndALoadInOneFrameReadBackWhatWasWritten)
{
    std::memcpy(g_SaveImage, "\x51\x52\x00\x53", 4);
    g_SaveSize = 4;
    g_PendingSave = g_SaveImage;
    g_PendingSaveLoad = buffer_;
    SaveFileWrite();
    SaveFileLoad();
    EXPECT_EQ(g_PendingSave, nullptr);
    EXPECT_EQ(g_PendingSaveLoad, nullptr);
    EXPECT_EQ(parses_, 1);
    EXPECT_EQ(parsed_, (std::vector<uint8_t>{0x51, 0x52, 0x00, 0x53}));
    EXPECT_EQ(g_SaveSize, 4u);
    EXPECT_EQ(std::filesystem::file_size("newfile.dat"), 4u);

    // Without requests nothing happens.
    SaveFileWrite();
    SaveFileLoad();
    EXPECT_EQ(parses_, 1);
}

// Each says so in the developer's log, with the system's reason.
TEST_F(SaveFileTest, AMissingFileClearsTheLoadAndParsesNothing)
{
    setenv("QUARNEL_DEBUG", "1", 1);
    g_PendingSaveLoad = buffer_;
    testing::internal::CaptureStderr();
    SaveFileLoad();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_PendingSaveLoad, nullptr);
    EXPECT_EQ(parses_, 0);
    EXPECT_NE(said.find("FILE LOAD OPEN ERROR!\n" + std::string(std::strerror(ENOENT))), std::string::npos)
        << said;

    // A save that cannot open its file is dropped all the same.
    std::filesystem::create_directory("newfile.dat");
    g_SaveSize = 4;
    g_PendingSave = g_SaveImage;
    testing::internal::CaptureStderr();
    SaveFileWrite();
    said = testing::internal::GetCapturedStderr();
    unsetenv("QUARNEL_DEBUG");
    EXPECT_EQ(g_PendingSave, nullptr);
    EXPECT_NE(said.find("FILE SAVE OPEN ERROR!\n" + std::string(std::strerror(EISDIR))), std::string::npos)
        << said;

    // So is one whose folder cannot be made: a file stands where it would be.
    std::filesystem::remove("newfile.dat");
    {
        std::ofstream("blocked") << "x";
    }
    setenv("QUARNEL_DEBUG", "1", 1);
    setenv("QUARNEL_USER_DATA", (dir_ / "blocked" / "saves").c_str(), 1);
    g_PendingSave = g_SaveImage;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveFileWrite());
    said = testing::internal::GetCapturedStderr();
    unsetenv("QUARNEL_DEBUG");
    EXPECT_EQ(g_PendingSave, nullptr);
    EXPECT_NE(said.find("FILE SAVE OPEN ERROR!\n" + std::string(std::strerror(ENOTDIR))), std::string::npos)
        << said;
    EXPECT_NE(said.find("cannot make the folder"), std::string::npos) << said;
}

TEST_F(SaveFileTest, AFileLongerThanTheBufferIsRefused)
{
    std::vector<uint8_t> big(kSaveImageSize + 100, 0x7E);
    WriteFile(big);
    g_PendingSaveLoad = buffer_;
    SaveFileLoad();
    EXPECT_EQ(g_PendingSaveLoad, nullptr);
    EXPECT_EQ(parses_, 0);

    // A size past the buffer is not written at all.
    g_SaveSize = kSaveImageSize * 2;
    g_PendingSave = g_SaveImage;
    EXPECT_FALSE(SaveFileWrite());
    EXPECT_EQ(std::filesystem::file_size("newfile.dat"), big.size());
}

TEST_F(SaveFileTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    WriteFile({1, 2, 3});
    // The disk refuses the new file past 4 bytes (as a full disk would).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::memset(g_SaveImage, 9, 8);
    g_SaveSize = 8;
    g_PendingSave = g_SaveImage;
    EXPECT_FALSE(SaveFileWrite());
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(g_PendingSave, nullptr);
    EXPECT_EQ(std::filesystem::file_size("newfile.dat"), 3u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);  // no side file left

    g_PendingSave = g_SaveImage;
    EXPECT_TRUE(SaveFileWrite());
    EXPECT_EQ(std::filesystem::file_size("newfile.dat"), 8u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(SaveFileTest, LinksPlantedBesideTheSaveAreNeitherFollowedNorReplaced)
{
    std::filesystem::path victim = dir_ / "victim";
    std::filesystem::path aside = dir_ / "aside";
    std::filesystem::create_directory(aside);
    std::FILE* f = std::fopen(victim.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("keep", f);
    std::fclose(f);
    // Under the names a side file once had or could have now.
    setenv("QUARNEL_USER_DATA", aside.c_str(), 1);
    for (std::string name :
         {std::string("newfile.dat.new"), "newfile.dat.new." + std::to_string(getpid()) + ".0"})
        std::filesystem::create_symlink(victim, aside / name);

    std::memset(g_SaveImage, 5, 6);
    g_SaveSize = 6;
    g_PendingSave = g_SaveImage;
    EXPECT_TRUE(SaveFileWrite());
    EXPECT_EQ(std::filesystem::file_size(victim), 4u);
    EXPECT_EQ(std::filesystem::file_size(aside / "newfile.dat"), 6u);
    EXPECT_TRUE(std::filesystem::is_symlink(aside / "newfile.dat.new"));
}

TEST_F(SaveFileTest, SideFilesOfAStoppedRunGoAtTheNextLoadAndOthersStay)
{
    WriteFile({4, 5});
    // A run that has ended: its side file is a leftover.
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string leftover = "newfile.dat.new." + std::to_string(gone) + ".3";
    const std::string running = "newfile.dat.new." + std::to_string(getpid()) + ".0";
    for (const std::string& name : {leftover, running, std::string("newfile.dat.new.x"),
                                    "other.dat.new." + std::to_string(gone) + ".0"})
        std::fclose(std::fopen(name.c_str(), "wb"));

    g_PendingSaveLoad = buffer_;
    SaveFileLoad();
    EXPECT_EQ(parsed_, (std::vector<uint8_t>{4, 5}));
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(running));  // a live run may still rename it
    EXPECT_TRUE(std::filesystem::exists("newfile.dat.new.x"));
    EXPECT_TRUE(std::filesystem::exists("other.dat.new." + std::to_string(gone) + ".0"));
}

TEST_F(SaveFileTest, TheSaveGoesToTheUsersDataFolderMadeOnFirstUse)
{
    std::filesystem::path home = dir_ / "home";
    unsetenv("QUARNEL_USER_DATA");
    setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
    g_SaveSize = 2;
    g_PendingSave = g_SaveImage;
    EXPECT_TRUE(SaveFileWrite());
    EXPECT_TRUE(std::filesystem::exists(home / "share/quarnel/newfile.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "newfile.dat"));  // not in the data directory

    unsetenv("XDG_DATA_HOME");
    setenv("HOME", home.c_str(), 1);
    g_PendingSave = g_SaveImage;
    EXPECT_TRUE(SaveFileWrite());
    EXPECT_TRUE(std::filesystem::exists(home / ".local/share/quarnel/newfile.dat"));
}

TEST_F(SaveFileTest, RequestsBuildAtOnceAndTheFrameWritesThenReads)
{
    InitDefaultSaveData();
    g_UnsavedChanges = 1;
    g_SavedGameData.trackRecords[1].lapRecords[0].time = 111;
    EXPECT_EQ(RequestSave(nullptr, nullptr, 1, SaveBlockSize(), BuildSaveImage), 1);
    EXPECT_EQ(g_UnsavedChanges, 0u);
    // A second request before the frame rebuilds; the newer image is written.
    g_SavedGameData.trackRecords[1].lapRecords[0].time = 222;
    RequestSave(nullptr, nullptr, 1, SaveBlockSize(), BuildSaveImage);
    // Changes after the request do not reach this save.
    g_SavedGameData.trackRecords[1].lapRecords[0].time = 333;
    RequestSaveLoad(nullptr, nullptr, 1, ReadSaveBlock);
    EXPECT_EQ(g_PendingSaveLoad, g_SaveImage);

    EXPECT_TRUE(SaveFileWrite());
    SaveFileLoad();
    EXPECT_EQ(std::filesystem::file_size("newfile.dat"), kSaveBlockSize);
    EXPECT_EQ(g_GameData.trackRecords[1].lapRecords[0].time, 222u);
    EXPECT_EQ(g_SavedGameData.trackRecords[1].lapRecords[0].time, 222u);
}

TEST_F(SaveFileTest, ADamagedOrMissingFileKeepsTheDefaults)
{
    InitDefaultSaveData();
    RequestSaveLoad(nullptr, nullptr, 1, ReadSaveBlock);
    SaveFileLoad();  // no file yet
    EXPECT_EQ(g_PendingSaveLoad, nullptr);
    EXPECT_EQ(g_VolumeLevels.music, 0xC000);

    RequestSave(nullptr, nullptr, 1, SaveBlockSize(), BuildSaveImage);
    SaveFileWrite();
    // An interrupted copy keeps what it holds: the records and options
    // before the cut.
    std::filesystem::resize_file("newfile.dat", 4000);
    g_VolumeLevels.music = 0x1234;
    RequestSaveLoad(nullptr, nullptr, 1, ReadSaveBlock);
    SaveFileLoad();
    EXPECT_EQ(g_VolumeLevels.music, 0xC000);

    // A file that is not a save of this game changes nothing.
    {
        std::fstream file("newfile.dat", std::ios::in | std::ios::out | std::ios::binary);
        file.write("XX", 2);
    }
    g_VolumeLevels.music = 0x1234;
    RequestSaveLoad(nullptr, nullptr, 1, ReadSaveBlock);
    testing::internal::CaptureStderr();
    SaveFileLoad();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_VolumeLevels.music, 0x1234);
    EXPECT_EQ(g_GameData.lapCount, 3);
    EXPECT_NE(
        said.find("newfile.dat is damaged or not a save of this game; the game starts from its default data"),
        std::string::npos)
        << said;
}

// A save the block reader still takes but finds odd is named all the same: a
// file cut short (damaged) and one of a later version; a whole one of this
// version says nothing.
TEST_F(SaveFileTest, ACutOrLaterSaveIsLoadedAndNamed)
{
    InitDefaultSaveData();
    g_SavedGameData.trackRecords[1].lapRecords[0].time = 4321;
    std::vector<uint8_t> whole(kSaveBlockSize);
    ASSERT_EQ(WriteSaveBlock(whole.data()), kSaveBlockSize);
    std::vector<uint8_t> later = whole;
    later[kSaveOffsetVersion + 1] = '2';
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* said;  // null: nothing said
    } cases[] = {
        {"whole", whole, nullptr},
        {"cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + 4000),
         "newfile.dat is damaged (cut short at 4000 bytes)"},
        {"later version", later, "newfile.dat was written by a later version of the game"},
    };
    for (const auto& c : cases) {
        InitDefaultSaveData();
        WriteFile(c.bytes);
        RequestSaveLoad(nullptr, nullptr, 1, ReadSaveBlock);
        testing::internal::CaptureStderr();
        SaveFileLoad();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_GameData.trackRecords[1].lapRecords[0].time, 4321u)
            << c.name << ": what it holds is taken";
        if (c.said)
            EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
        else
            EXPECT_EQ(said, "") << c.name;
    }
}

}  // namespace
