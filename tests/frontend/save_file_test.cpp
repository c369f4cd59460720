// The save file steps of the frame render: one-shot requests, the write
// before the load, and files that cannot be opened or are too long.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "frontend/save_file.h"

namespace {

// Each test runs in its own temp directory, made the working directory because the save is read
// and written as newfile.dat there, with Parse hooked in as the load parser.
class SaveFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / ("quarnel_save_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        parsed_.clear();
        parses_ = 0;
        g_SaveLoadParser = Parse;
    }
    void TearDown() override
    {
        // The requests and parser are cleared and the old working directory restored before the
        // directory is removed, so no test leaves requests or files behind for the next.
        g_SaveLoadParser = nullptr;
        g_PendingSave = nullptr;
        g_PendingSaveLoad = nullptr;
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    // Keeps a copy of what the load handed over and counts the calls.
    static uint32_t Parse(const uint8_t* data, uint32_t length)
    {
        parsed_.assign(data, data + length);
        ++parses_;
        return 1;
    }

    // Static because Parse is installed as a plain function pointer with no fixture instance.
    static inline std::vector<uint8_t> parsed_;
    static inline int parses_ = 0;
    static inline uint8_t buffer_[kSaveImageSize];
    std::filesystem::path dir_, previous_;
};

TEST_F(SaveFileTest, ASaveAndALoadInOneFrameReadBackWhatWasWritten)
{
    // The zero byte in the middle shows that the copy goes by g_SaveSize and not by a terminator.
    std::memcpy(g_SaveImage, "\x51\x52\x00\x53", 4);
    g_SaveSize = 4;
    g_PendingSave = g_SaveImage;
    g_PendingSaveLoad = buffer_;
    // The write runs before the load in the same frame, so the load reads back the four bytes just
    // written.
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
    // Both requests were cleared by the first calls, so these neither write nor parse.
    SaveFileLoad();
    EXPECT_EQ(parses_, 1);
}

TEST_F(SaveFileTest, AMissingFileClearsTheLoadAndParsesNothing)
{
    g_PendingSaveLoad = buffer_;
    // With no newfile.dat the load request is dropped and the parser is never called.
    SaveFileLoad();
    EXPECT_EQ(g_PendingSaveLoad, nullptr);
    EXPECT_EQ(parses_, 0);

    // A save that cannot open its file is dropped all the same.
    std::filesystem::create_directory("newfile.dat");
    g_SaveSize = 4;
    g_PendingSave = g_SaveImage;
    SaveFileWrite();
    EXPECT_EQ(g_PendingSave, nullptr);
}

TEST_F(SaveFileTest, AFileLongerThanTheBufferIsReadToTheBuffersEnd)
{
    // The file is 100 bytes longer than the load buffer.
    std::vector<uint8_t> big(kSaveImageSize + 100, 0x7E);
    std::FILE* f = std::fopen("newfile.dat", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(big.data(), 1, big.size(), f);
    std::fclose(f);
    g_PendingSaveLoad = buffer_;
    SaveFileLoad();
    // The load stops at kSaveImageSize bytes and sets g_SaveSize to that count.
    EXPECT_EQ(g_SaveSize, kSaveImageSize);
    EXPECT_EQ(parsed_.size(), kSaveImageSize);

    // A size past the buffer writes the buffer only.
    g_SaveSize = kSaveImageSize * 2;
    g_PendingSave = g_SaveImage;
    SaveFileWrite();
    EXPECT_EQ(std::filesystem::file_size("newfile.dat"), kSaveImageSize);
}

}  // namespace
