// The built game run headless from boot on the fixed clock: golden frames of
// the title screen, and START pressed through an input script leading on
// from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/data/data_dir.h"
#include "tests/golden/golden_frame.h"

#ifndef QUARNEL_BINARY
#error "the headless runs need QUARNEL_BINARY"
#endif

namespace {

class HeadlessTitleRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        data_ = std::make_unique<TempDataDir>(testdata::BuildDataSet());
        work_ = data_->path() + "-run";
        std::filesystem::create_directories(work_);
    }
    void TearDown() override
    {
        std::error_code code;
        std::filesystem::remove_all(work_, code);
    }

    // Runs the game for that many frames at 320 x 240, a fresh user folder
    // each time; the standard error output is kept in errors_.
    void RunGame(int frames, const std::string& script = "")
    {
        std::filesystem::remove_all(work_ + "/user");
        std::ostringstream command;
        command
            << "env -u DISPLAY -u WAYLAND_DISPLAY -u QUARNEL_INPUT QUARNEL_VIDEO=headless QUARNEL_AUDIO=none "
            << "QUARNEL_CLOCK=fixed QUARNEL_DEBUG=1 QUARNEL_FRAMES=" << frames
            << " QUARNEL_DATA=" << data_->path() << " QUARNEL_USER_DATA=" << work_
            << "/user QUARNEL_CONFIG=" << work_ << "/settings"
            << " QUARNEL_SCREENSHOT=" << Screenshot();
        if (!script.empty()) {
            std::ofstream(work_ + "/script") << script;
            command << " QUARNEL_INPUT=" << work_ << "/script";
        }
        command << " " << QUARNEL_BINARY << " -w320 -h240 >/dev/null 2>" << work_ << "/errors";
        ASSERT_EQ(std::system(command.str().c_str()), 0) << command.str();
        std::ifstream in(work_ + "/errors");
        errors_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string Screenshot() const { return work_ + "/shot.png"; }

    void ExpectScreenshotMatches(const std::string& name)
    {
        golden::Picture picture;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(Screenshot(), &picture, &error)) << error;
        golden::ExpectMatchesReference(picture, name);
    }

    size_t Said(const std::string& text) const { return errors_.find(text); }

    std::string errors_;

private:
    std::unique_ptr<TempDataDir> data_;
    std::string work_;
};

TEST_F(HeadlessTitleRun, GoldenTitleFadingInAtBootAndAfterTheFade)
{
    RunGame(12);
    ExpectScreenshotMatches("title_boot");
    RunGame(50);
    ExpectScreenshotMatches("title");
    EXPECT_NE(Said("FILE LOAD OPEN ERROR!"), std::string::npos) << "no save file yet:\n" << errors_;
}

TEST_F(HeadlessTitleRun, StartPressedOnceTheTitleHasWaitedLeadsToTheMenus)
{
    RunGame(300);
    ASSERT_NE(Said("cut-scene 0"), std::string::npos) << "the title hands over after three seconds:\n"
                                                      << errors_;
    EXPECT_EQ(Said("menu page"), std::string::npos) << "nothing leads on without START";

    RunGame(300, "at 300 key return down\nat 302 key return up\n");
    const size_t cutScene = Said("cut-scene 0");
    const size_t menu = Said("menu page 118");
    ASSERT_NE(menu, std::string::npos) << errors_;
    EXPECT_LT(cutScene, menu);
}

}  // namespace
