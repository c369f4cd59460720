// The text printer's world for tests: the whole synthetic data set loaded as
// the game loads it (data image, arenas, handle heap, font, text bank), the
// glyph cache and quad batch allocated, the 320 x 240 screen, and a display
// list in console memory to draw into.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/handle_heap.h"
#include "data/rom_image.h"
#include "frontend/quad_batch.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/text/font.h"
#include "present/text/glyph_cache.h"
#include "present/text/text_printer.h"
#include "race/viewports.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"

inline constexpr size_t kTestListCommands = 8192;

class TextFixture : public ::testing::Test {
protected:
    void SetUp() override { Load(testdata::BuildDataSet()); }

    void Load(const testdata::DataSet& set)
    {
        dir_ = std::make_unique<TempDataDir>(set);
        ASSERT_TRUE(LoadRomImage());
        InitArenas();
        HandleHeapInit();
        SetViewportScale(320, 240);
        LoadFont();
        ASSERT_EQ(LoadTextBank(0), 1u);
        AllocGlyphCache();
        AllocQuadBatch();
        list_ =
            static_cast<GbiCommand*>(console::RamReserve(kTestListCommands * sizeof(GbiCommand), 16, "list"));
        pool_ = static_cast<uint8_t*>(console::RamReserve(kFramePoolBytes, 16, "pool"));
        Rewind();
    }

    // Starts the list (and the frame pool) again from the beginning.
    void Rewind()
    {
        dl = list_;
        g_DisplayListPtr = list_;
        g_FramePoolPtr = pool_;
    }

    std::vector<GbiCommand> Written() const { return {list_, dl}; }
    // Commands written at g_DisplayListPtr (the routines that use it).
    std::vector<GbiCommand> WrittenAtFramePointer() const
    {
        std::vector<GbiCommand> out;
        for (const GbiCommand* c = list_; c < g_DisplayListPtr; ++c)
            out.push_back(*c);
        return out;
    }

    GbiCommand* dl = nullptr;
    GbiCommand* list_ = nullptr;
    uint8_t* pool_ = nullptr;

private:
    std::unique_ptr<TempDataDir> dir_;
};

inline size_t CountOpcode(const std::vector<GbiCommand>& list, uint8_t opcode)
{
    size_t n = 0;
    for (const GbiCommand& c : list)
        n += (c.w0 >> 24) == opcode ? 1 : 0;
    return n;
}

inline size_t CountCommand(const std::vector<GbiCommand>& list, const GbiCommand& command)
{
    size_t n = 0;
    for (const GbiCommand& c : list)
        n += c.w0 == command.w0 && c.w1 == command.w1 ? 1 : 0;
    return n;
}

// A 16-bit text from a literal, or from a string that outlives its use.
inline const uint16_t* U16(const char16_t* literal)
{
    return reinterpret_cast<const uint16_t*>(literal);
}
inline const uint16_t* U16(const std::u16string& s)
{
    return reinterpret_cast<const uint16_t*>(s.c_str());
}
