// The built game run headless from boot on the fixed clock (or the real one)
// at 320 x 240, with a fresh user folder each run and an optional input
// script.
#pragma once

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

class HeadlessRun : public ::testing::Test {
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
        if (!keepUser_)
            std::filesystem::remove_all(work_ + "/user");
        std::ostringstream command;
        command
            << "env -u DISPLAY -u WAYLAND_DISPLAY -u QUARNEL_INPUT QUARNEL_VIDEO=headless QUARNEL_AUDIO=none "
            << (realClock_ ? "" : "QUARNEL_CLOCK=fixed ") << "QUARNEL_DEBUG=1 QUARNEL_FRAMES=" << frames
            << " QUARNEL_DATA=" << data_->path() << " QUARNEL_USER_DATA=" << work_
            << "/user QUARNEL_CONFIG=" << work_ << "/settings"
            << " QUARNEL_SCREENSHOT=" << Screenshot() << extraEnv_;
        if (!script.empty()) {
            std::ofstream(work_ + "/script") << script;
            command << " QUARNEL_INPUT=" << work_ << "/script";
        }
        command << " " << QUARNEL_BINARY << " " << gameArgs_ << " >/dev/null 2>" << work_ << "/errors";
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

    // Writes these files over the shared data set of the next runs (data
    // that only one run needs, such as a longer course).
    void ReplaceDataFiles(const testdata::DataSet& files)
    {
        std::string error;
        ASSERT_TRUE(testdata::WriteDataSet(files, data_->path(), &error)) << error;
    }

    std::string errors_;
    // The game's command line (the picture's size).
    std::string gameArgs_ = "-w320 -h240";
    // Settings added to the next runs (" NAME=value" each), and whether they
    // keep the user folder (the save file) of the run before.
    std::string extraEnv_;
    bool keepUser_ = false;
    // Runs on the real clock instead of the fixed one (a run in real time).
    bool realClock_ = false;
    std::string UserFolder() const { return work_ + "/user"; }
    const std::string& WorkFolder() const { return work_; }

private:
    std::unique_ptr<TempDataDir> data_;
    std::string work_;
};
