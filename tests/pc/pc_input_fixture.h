// A started input layer over a fake keyboard and joysticks, with its settings
// file in a private folder.
#pragma once

#include "tests/host/fake_input_source.h"

#include "frontend/frontend_flags.h"
#include "host/registry.h"
#include "pc/main_globals.h"
#include "pc/pc_input.h"
#include "pc/pc_input_internal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class PcInputTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each process gets its own folder, named by its id, so parallel test processes stay
        // apart; removing it first drops a settings file left by an earlier process with that id.
        dir_ = std::filesystem::path(testing::TempDir()) / ("quarnel-input-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        settings_ = dir_ / "settings";
        // The settings are pointed at that file, and QUARNEL_INPUT is cleared so a value from the
        // environment cannot change the run.
        setenv("QUARNEL_CONFIG", settings_.c_str(), 1);
        unsetenv("QUARNEL_INPUT");
        host::ResetRegistry();
        auto source = std::make_unique<FakeInputSource>();
        // The host now owns the source; fake_ stays valid until TearDown hands the host nullptr.
        fake_ = source.get();
        host::SetInputSource(std::move(source));
        host::DirectInputGainFocus();
        std::memset(g_PadButtonMaps, 0, sizeof(g_PadButtonMaps));  // as in a fresh process
        std::memset(g_PadAnalogueCodes, 0, sizeof(g_PadAnalogueCodes));
        g_FirstRun = 0;
        // These are the race steps: a released stick at 40 reads 29, 18, 7, 0 over four passes.
        g_KeyStickStep = 4;
        g_KeyStickCentreStep = 11;
        g_KeyRedefineActive = 0;
        g_TextEntryKeys = 0;
        g_CutsceneKeys = 0;
        std::memset(g_ContPads, 0, sizeof(g_ContPads));
        std::memcpy(g_SensitivityLevels, kDefaultSensitivityLevels, sizeof(g_SensitivityLevels));
    }

    void TearDown() override
    {
        // TermInput runs before the state and source are reset; it may also run when Start never
        // did.
        TermInput();
        g_PcInput = PcInputState{};
        host::SetInputSource(nullptr);
        host::ResetRegistry();
        unsetenv("QUARNEL_CONFIG");
        unsetenv("QUARNEL_INPUT");
        std::filesystem::remove_all(dir_);
    }

    // Focus lost makes the start return 0, so those tests call InitPCInput directly.
    void Start() { ASSERT_EQ(InitPCInput(nullptr, nullptr), 1); }

    // Mode 0 reads the race keys and 1 the menu keys.
    void Pass(uint32_t mode = 0) { ReadPCInput(g_ContPads, mode); }

    std::string Settings() const
    {
        std::ifstream file(settings_, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    FakeInputSource* fake_ = nullptr;
    std::filesystem::path dir_;
    std::filesystem::path settings_;
};
