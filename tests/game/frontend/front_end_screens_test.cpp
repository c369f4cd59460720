// The panel stack and its fade, streamed pictures and display-list banks,
// the title screen and the front-end thread's hand-over timings, on the
// synthetic data set.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/packed_directory.h"
#include "frontend/display_list_banks.h"
#include "frontend/frontend_thread.h"
#include "frontend/game_data.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "frontend/menu_screen.h"
#include "frontend/name_entry.h"
#include "frontend/pak_dialogs.h"
#include "frontend/panels.h"
#include "frontend/race_results.h"
#include "frontend/save_block.h"
#include "frontend/save_file.h"
#include "frontend/text_bank.h"
#include "frontend/title_screen.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "race/ghost.h"
#include "race/race_order.h"
#include "race/race_thread.h"
#include "race/viewports.h"
#include "render/gbi_builders.h"
#include "tests/game/present/text_fixture.h"
#include "tools/testdata/ghost_file.h"
#include "tools/testdata/lzhuf_encoder.h"
#include "tools/testdata/picture_art.h"

namespace {

// Collects the name of each callback as it runs. The tests compare it against the expected
// sequence to check the order in which the stack creates, updates and destroys panels. Each
// PanelStackTest SetUp clears it.
std::vector<const char*> g_Log;

// A has all three callbacks, so its log shows creation, every update and destruction; B below has
// no destroy, so only A's destruction can ever be logged.
void ACreate()
{
    g_Log.push_back("create A");
}
void ADestroy()
{
    g_Log.push_back("destroy A");
}
void AUpdate()
{
    g_Log.push_back("update A");
}
void BCreate()
{
    g_Log.push_back("create B");
}
void BUpdate()
{
    g_Log.push_back("update B");
}

// Both descriptors use period 1, as every test descriptor here does; kB leaves destroy empty.
const PanelDescriptor kA = {.create = ACreate, .destroy = ADestroy, .update = AUpdate, .period = 1};
const PanelDescriptor kB = {.create = BCreate, .update = BUpdate, .period = 1};

// A inserts B beneath itself on its first update.
void InsertingUpdate()
{
    g_Log.push_back("update I");
    // The guard holds only while the inserter is alone, so B is inserted once; from the next run
    // the count is 2 and the update only logs.
    if (PanelCount() == 1)
        InsertPanel(&kB, kPanelRunningIndex, 0);
}
// No create callback, so the inserter's first run logs nothing but its update.
const PanelDescriptor kInserting = {.update = InsertingUpdate, .period = 1};

// SetUp empties the panel stack and the log, so each test starts from no panels and no recorded
// calls.
class PanelStackTest : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        ResetPanels();
        g_Log.clear();
    }
    // One front-end frame: a run, then a drawn frame's count-down.
    bool Frame()
    {
        // RunPanels' result is what the tests loop on. The closing count-down is ticked only after
        // a draw, so a run alone never advances a closing panel.
        const bool any = RunPanels();
        Rewind();
        DrawPanels(false);
        TickClosingPanels();
        return any;
    }
};

// Insertion only queues A; the first run both creates and updates it. After ClosePanel, A is no
// longer updated and is destroyed once its count-down ends.
TEST_F(PanelStackTest, CreatedOnTheNextRunAndDestroyedAfterTheFourthDrawnFrame)
{
    ASSERT_TRUE(InsertPanel(&kA, kPanelTop, 1));
    EXPECT_TRUE(g_Log.empty()) << "created lazily";
    Frame();
    EXPECT_EQ(g_Log, (std::vector<const char*>{"create A", "update A"})) << "updated on its creating run";
    g_Log.clear();
    ClosePanel(&kA);
    int runs = 0;
    // Counts the Frames whose run still reports a panel. The loop stops at the first run that
    // returns false, so 4 means the fifth run found A gone.
    while (Frame())
        ++runs;
    EXPECT_EQ(runs, 4) << "three frames of closing, destroyed on the run after the fourth";
    EXPECT_EQ(g_Log, (std::vector<const char*>{"destroy A"})) << "a closing panel is not updated";
}

// B is inserted at the running index while the inserter runs, so it lands at index 0 and the
// inserter moves up to index 1. The same run must not revisit the inserter at its new slot.
TEST_F(PanelStackTest, InsertingBeneathTheRunningPanelKeepsItsIdentity)
{
    InsertPanel(&kInserting, kPanelTop, 1);
    RunPanels();
    EXPECT_EQ(g_Log, (std::vector<const char*>{"update I"})) << "the inserter does not run twice";
    EXPECT_EQ(PanelAt(0, nullptr), &kB);
    EXPECT_EQ(FocusedPanel(), &kInserting) << "the focus follows the panel up";
    g_Log.clear();
    RunPanels();
    // On the next run B, now at index 0, is created and updated before the inserter. The stack
    // runs from index 0 upward, and the inserter no longer inserts because the count is 2.
    EXPECT_EQ(g_Log, (std::vector<const char*>{"create B", "update B", "update I"}));
}

// Filling every slot with A makes any further insertion fail, whatever its position. The refused
// panel is not counted, not open, and reading one past the last slot yields null.
TEST_F(PanelStackTest, AFullStackRefusesAnInsertion)
{
    for (int i = 0; i < kPanelStackSize; ++i)
        ASSERT_TRUE(InsertPanel(&kA, kPanelTop, 0));
    EXPECT_FALSE(InsertPanel(&kB, kPanelBottom, 1));
    EXPECT_EQ(PanelCount(), static_cast<uint32_t>(kPanelStackSize));
    EXPECT_FALSE(IsPanelOpen(&kB));
    EXPECT_EQ(PanelAt(kPanelStackSize, nullptr), nullptr);
}

// Each case counts the runs spent darkening and then lightening. The counts equal 255 divided by
// the step, rounded up: 255 / 4 gives 64, 255 / 256 gives 1, 255 / 85 gives 3.
TEST_F(PanelStackTest, AFadeDarkensClosesWhatIsBeneathAndShowsItsTarget)
{
    struct Case {
        uint32_t outStep, inStep;
        int darkRuns, lightRuns;
    };
    for (const Case c : {Case{4, 4, 64, 64}, Case{256, 256, 1, 1}, Case{85, 4, 3, 64}}) {
        ResetPanels();
        InsertPanel(&kA, kPanelTop, 1);
        Frame();
        SetFadeParams(6, c.outStep, 2, c.inStep, 0);
        FadeToPanel(&kB, nullptr);
        int runs = 0;
        do {
            Frame();
            ++runs;
        } while (FadePhase() == 0);
        EXPECT_EQ(runs, c.darkRuns) << "out step " << c.outStep;
        // Every run up to phase 2 must still report a panel; by then the panel that was beneath
        // the fade must have been closed.
        while (FadePhase() != 2)
            ASSERT_TRUE(Frame());
        EXPECT_FALSE(IsPanelOpen(&kA)) << "the old screen went";
        runs = 0;
        uint32_t flags = 0;
        // The lightening lasts while the fade panel is the top entry and not yet closing; each
        // such Frame counts as one lightening run.
        while (PanelAt(static_cast<int32_t>(PanelCount()) - 1, &flags) == &FadePanel &&
               !(flags & kPanelClosing)) {
            Frame();
            ++runs;
        }
        EXPECT_EQ(runs, c.lightRuns) << "in step " << c.inStep;
    }
}

// The pak dialogs draw their boxes' vertices from the front end's pool of
// the frame parity, and the frame's own pool is as it was after the pass.
TEST_F(PanelStackTest, ThePakDialogsDrawFromTheFrontEndPoolOfTheFrameParity)
{
    // Both parities get their own pool in console memory, so a vertex address can be traced back
    // to the pool it came from.
    uint8_t* pools[2];
    for (int k = 0; k < 2; ++k) {
        pools[k] = static_cast<uint8_t*>(console::RamReserve(kFrontEndPoolBytes, 16, "front-end pool"));
        g_FrontEndFramePools[k] = pools[k];
    }
    PakRequest request{};
    request.kind = 72;
    request.result = -1;
    // One queued request is needed before either dialog opens. Each dialog is run once so it is
    // created and updated before it is drawn under both parities.
    ASSERT_TRUE(PushPakRequest(request));
    for (const PanelDescriptor* dialog : {&PakQuestionPanel, &PakNotesPanel}) {
        ResetPanels();
        InsertPanel(dialog, kPanelTop, 1);
        RunPanels();
        for (uint32_t parity : {0u, 1u}) {
            SCOPED_TRACE(parity);
            g_FrameParity = parity;
            Rewind();
            DrawPanels(false);
            // pool_ is TextFixture's frame pool; after the dialogs draw, the frame pointer must be
            // back at it rather than inside a front-end pool.
            EXPECT_EQ(g_FramePoolPtr, pool_) << "the frame's pool is handed back";
            const uint32_t from = console::ToConsole(pools[parity]);
            size_t inPool = 0;
            // Counts written commands whose second word is a console address inside this parity's
            // pool, which is where a vertex load points.
            for (const GbiCommand& c : WrittenAtFramePointer())
                inPool += c.w1 >= from && c.w1 < from + kFrontEndPoolBytes ? 1 : 0;
            EXPECT_GT(inPool, 0u) << "the box's vertices come from the front end's pool";
        }
    }
    // The pools are cleared because the globals would otherwise keep pointing at this test's
    // reserved memory.
    g_FrontEndFramePools[0] = g_FrontEndFramePools[1] = nullptr;
}

// A save naming another language: the first fade over an empty stack loads
// the bank afresh, once; later fades keep the bank they find.
TEST_F(PanelStackTest, AFadeOverAnEmptyStackSwitchesToTheSavedLanguageOnce)
{
    // The bank text is written through a cast pointer to mark it. A fresh load restores the saved
    // first character; a kept bank keeps the mark.
    auto* text = const_cast<uint16_t*>(GetText(1));
    ASSERT_NE(text, nullptr);
    const uint16_t first = text[0];
    const uint32_t saved = g_LoadedLanguageTag;
    g_LoadedLanguageTag = 0x66724652;  // "frFR"
    // In the first pass the saved tag differs, so the fade reloads the bank. After that the tag is
    // the English tag, so the second pass finds the bank in force and keeps the mark.
    for (bool reloads : {true, false}) {
        SCOPED_TRACE(reloads);
        ResetPanels();
        text = const_cast<uint16_t*>(GetText(1));
        text[0] = u'#';
        SetFadeParams(6, 256, 2, 256, 0);
        FadeToPanel(&kB, nullptr);
        // With both steps at 256 each phase takes one run, so four Frames are enough for B to be
        // open.
        for (int i = 0; i < 4; ++i)
            Frame();
        ASSERT_TRUE(IsPanelOpen(&kB));
        EXPECT_EQ(GetText(1)[0], reloads ? first : u'#');
        EXPECT_EQ(g_LoadedLanguageTag, kEnglishLanguageTag);
    }
    // The text and the language tag are restored so later tests see the bank as loaded.
    const_cast<uint16_t*>(GetText(1))[0] = first;
    g_LoadedLanguageTag = saved;
}

TEST_F(PanelStackTest, TheFadeOverlayCoversTheScreen)
{
    g_ScreenWidth = 320;
    g_ScreenHeight = 240;
    // The screen size globals are set before drawing; the 18 written commands are checked word by
    // word. Alpha 128 and the colour 0x10, 0x20, 0x30 come out packed as the single word
    // 0x10203080.
    Rewind();
    DrawFadeOverlay(128, 0x10, 0x20, 0x30);
    const std::vector<GbiCommand> list = WrittenAtFramePointer();
    ASSERT_EQ(list.size(), 18u);
    EXPECT_EQ(list[1].w1, 0x005041C8u) << "translucent below 255";
    EXPECT_EQ(list[2].w1, 0x10203080u);
    EXPECT_EQ(list[5].w0, 0xAA000080u);
    EXPECT_EQ(list[9].w0, 0xE45003C0u);
}

// ---- Streamed pictures ----

// Pictures and banks are decoded into console memory, which their lists address.
uint8_t* ConsoleBuffer(size_t bytes)
{
    return static_cast<uint8_t*>(console::RamReserve(bytes, 16, "test buffer"));
}

// Compresses a token stream with the test encoder, giving input in the packed form the picture
// decoder reads.
std::vector<uint8_t> Packed(const std::vector<uint8_t>& tokens)
{
    return testdata::LzhufEncode(tokens);
}

// Prepends the command count and the vertex count, each as two big-endian bytes: Tokens(4, 3,
// body) begins 00 04 00 03.
std::vector<uint8_t> Tokens(uint16_t commands, uint16_t vertices, std::vector<uint8_t> body)
{
    std::vector<uint8_t> out = {static_cast<uint8_t>(commands >> 8), static_cast<uint8_t>(commands),
                                static_cast<uint8_t>(vertices >> 8), static_cast<uint8_t>(vertices)};
    for (uint8_t byte : body)
        out.push_back(byte);
    return out;
}

// A vertex block of n nine-byte records, led by the byte 0x80 | (n - 1); Block(3) starts with
// 0x82. The picture test reads vertex i back as x = i, y = 10, first colour byte 255, alpha 0.
std::vector<uint8_t> Block(int n)
{
    std::vector<uint8_t> b = {static_cast<uint8_t>(0x80 | (n - 1))};
    for (int i = 0; i < n; ++i)
        for (int byte : {0, i, 0, 10, 0, 0, 255, 128, 0})
            b.push_back(static_cast<uint8_t>(byte));
    return b;
}

// Two entries of the data set taken over for the sample art.
constexpr uint32_t kSamplePictureEntry = 5, kSampleBankEntry = 6;

class SampleArtTest : public TextFixture {
protected:
    // Each call rebuilds the data set and replaces the bulk directory file with two stored
    // entries. The default bank can be swapped for damaged bytes.
    void LoadSampleArt(const std::vector<uint8_t>& bank = testdata::BuildSampleListBank())
    {
        testdata::DataSet set = testdata::BuildDataSet();
        set.files["bulk/data/bulk.bin"] = testdata::BuildBulkDirectoryFile(
            {{kSamplePictureEntry, {testdata::Packing::Stored, testdata::BuildSamplePicture()}},
             {kSampleBankEntry, {testdata::Packing::Stored, bank}}});
        Load(set);
    }
};

class PictureTest : public SampleArtTest {};

TEST_F(PictureTest, TokensBecomeVertexLoadsAndTriangles)
{
    std::vector<uint8_t> body = Block(3);
    body.insert(body.end(), {0x00, 0x22, 0x08, 0x41, 0x00, 0x22, 0xC0});  // (0,1,2), (2,2,1), (0,1,2), end
    const std::vector<uint8_t> packed = Packed(Tokens(4, 3, body));
    // Four 8-byte commands (vertex load, two triangle commands, end) and then three 16-byte
    // vertices: 32 + 48 = 80 bytes. The decoder must return this as the size it wrote.
    const uint32_t size = 4 * 8 + 3 * 16;
    uint8_t* buffer = ConsoleBuffer(size);
    ASSERT_EQ(DecodeStreamedPicture(packed.data(), static_cast<uint32_t>(packed.size()), buffer, size), size);
    GbiCommand list[4];
    std::memcpy(list, buffer, sizeof(list));
    // The first command's top byte, 0x04, is the vertex load that the leading block becomes.
    EXPECT_EQ(list[0].w0 >> 24, 0x04u);
    EXPECT_EQ(list[1].w0, 0xB1000000u | dl::TriangleWord(0, 1, 2))
        << "two values make one two-triangle command";
    EXPECT_EQ(list[1].w1, dl::TriangleWord(2, 2, 1));
    EXPECT_EQ(list[2].w0, 0xBF000000u) << "a lone value before the end is one triangle";
    EXPECT_EQ(list[2].w1, dl::TriangleWord(0, 1, 2));
    EXPECT_EQ(list[3].w0 >> 24, 0xB8u);
    Vtx v;
    // Vertices follow the 32 bytes of commands, so vertex 1 starts at 32 + 16.
    std::memcpy(&v, buffer + 32 + 16, sizeof(v));
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, 10);
    EXPECT_EQ(v.rgba[0], 255);
    EXPECT_EQ(v.rgba[3], 0);
}

TEST_F(PictureTest, ADamagedPictureIsRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> tokens;
    };
    std::vector<uint8_t> tooMany = Block(2);
    tooMany.insert(tooMany.end(), {0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0xC0});
    std::vector<uint8_t> badIndex = Block(2);
    badIndex.insert(badIndex.end(), {0x00, 0x22, 0xC0});
    const Case cases[] = {
        {"more triangles than its command count", Tokens(2, 2, tooMany)},
        {"a vertex block beyond its vertex count", Tokens(8, 2, Block(3))},
        {"an index past the loaded vertices", Tokens(8, 2, badIndex)},
        {"no end token", Tokens(8, 2, Block(2))},
        {"no commands", Tokens(0, 2, {0xC0})},
    };
    // Every damaged stream must decode to 0 into a generous 1024-byte buffer, so the refusal comes
    // from the stream and not from lack of room.
    for (const Case& c : cases) {
        const std::vector<uint8_t> packed = Packed(c.tokens);
        EXPECT_EQ(DecodeStreamedPicture(packed.data(), static_cast<uint32_t>(packed.size()),
                                        ConsoleBuffer(1024), 1024),
                  0u)
            << c.what;
    }
    // The header alone asks for 4 * 8 + 3 * 16 = 80 bytes, more than the 16 given.
    const std::vector<uint8_t> packed = Packed(Tokens(4, 3, Block(3)));
    EXPECT_EQ(
        DecodeStreamedPicture(packed.data(), static_cast<uint32_t>(packed.size()), ConsoleBuffer(16), 16), 0u)
        << "a picture larger than the buffer";
}

TEST_F(PictureTest, APictureLoadsIntoAHandle)
{
    LoadSampleArt();
    // A nonzero handle means success; the memory behind it must start with the picture's
    // vertex-load command.
    const uint32_t handle = LoadStreamedPicture(PackedEntryAddress(kSamplePictureEntry), nullptr);
    ASSERT_NE(handle, 0u);
    GbiCommand first;
    std::memcpy(&first, HandleToPointer(static_cast<uint16_t>(handle)), sizeof(first));
    EXPECT_EQ(first.w0 >> 24, 0x04u);
}

// ---- Display-list banks ----

class BankTest : public SampleArtTest {};

// Each list's second command becomes the segment load {0xBC001406, bank}:
// segment 5.
TEST_F(BankTest, ABankIsRelocatedAndPointsSegmentFiveAtItself)
{
    LoadSampleArt();
    // The block is sized from the packed entry itself, and loading returns that same block when
    // the bank is accepted.
    auto* bank = static_cast<uint8_t*>(AllocPackedEntryBlock(kSampleBankEntry));
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(LoadDisplayListBank(kSampleBankEntry, bank), bank);
    // The leading table holds list offsets up to a 0 word. The first offset, 16, becomes the
    // console address base + 16, and the terminator stays 0.
    uint32_t table[2];
    std::memcpy(table, bank, sizeof(table));
    const uint32_t base = console::ToConsole(bank);
    EXPECT_EQ(table[0], base + 16);
    EXPECT_EQ(table[1], 0u);
    GbiCommand second;
    // The list starts at 16, so its second command lies 8 bytes in.
    std::memcpy(&second, bank + 16 + 8, sizeof(second));
    EXPECT_EQ(second.w0, 0xBC001406u);
    EXPECT_EQ(second.w1, base);

    // A placeholder entry (its first word 0) relocates nothing.
    uint8_t* empty = ConsoleBuffer(PackedEntrySize(3));
    // A placeholder is still accepted: the call returns the buffer it was given.
    EXPECT_EQ(LoadDisplayListBank(3, empty), empty);
}

TEST_F(BankTest, ADamagedBankIsRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<uint8_t> outside = {0x00, 0x10, 0, 0, 0, 0, 0, 0};  // a list at 0x1000 in 8 bytes
    const std::vector<uint8_t> endless = {0x10, 0, 0, 0, 0x10, 0, 0, 0};  // no 0 word
    const std::vector<uint8_t> intoTable = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> wordApart(32, 0);  // lists at 16 and 12
    wordApart[0] = 16;
    wordApart[4] = 12;
    for (const Case& c :
         {Case{"a list outside the bank", outside}, Case{"a table without its end", endless},
          Case{"a list over the table", intoTable}, Case{"two lists a word apart", wordApart}}) {
        // Each case reloads the data set with the damaged bytes as the bank entry. The buffer is
        // exactly their size, and refusal shows as a null result.
        LoadSampleArt(c.bytes);
        EXPECT_EQ(LoadDisplayListBank(kSampleBankEntry, ConsoleBuffer(c.bytes.size())), nullptr) << c.what;
    }
}

// ---- The title screen ----

class TitleTest : public TextFixture {
protected:
    // Every title test starts at retrace 1000, with the title queued to open from a fade whose out
    // step is 85 and in step 4.
    void SetUp() override
    {
        TextFixture::SetUp();
        ResetPanels();
        g_RetraceCount = 1000;
        SetFadeParams(6, 85, 2, 4, 0);
        FadeToPanel(&TitlePanel, nullptr);
    }
    void Frame()
    {
        RunPanels();
        Rewind();
        DrawPanels(false);
        TickClosingPanels();
    }
};

TEST_F(TitleTest, TheChoresRunOnceTheFadeHasGoneAndTheWaitCountsThreeSeconds)
{
    int runs = 0;
    // The 500-run cap keeps a title that never reaches step 7 from looping forever; the assertion
    // then reports it.
    while (g_Title.step < 7 && runs < 500) {
        Frame();
        ++runs;
    }
    ASSERT_EQ(g_Title.step, 7u);
    EXPECT_FALSE(IsPanelOpen(&FadePanel));
    EXPECT_NE(g_PendingSaveLoad, nullptr) << "the save file's load was asked for";
    // At exactly startTime + kTitleWait the title still waits; only one retrace later does it move
    // on to step 8 and ask to go back to the menu.
    g_RetraceCount = g_Title.startTime + kTitleWait;
    Frame();
    EXPECT_EQ(g_Title.step, 7u) << "not before three seconds";
    ++g_RetraceCount;
    Frame();
    EXPECT_EQ(g_Title.step, 8u);
    EXPECT_EQ(g_BackToMenu, 1u);
}

// Whatever the save held and the options page chose in an earlier run, the
// title leaves the narrow screen in force.
TEST_F(TitleTest, TheNarrowScreenIsInForceOnceTheTitleCloses)
{
    // The wide-screen choice is set both in the saved data (written to a block and read back) and
    // in the live option. The title must clear it even though both say 1 while it runs.
    g_SavedGameData.hiResOption = 1;
    std::vector<uint8_t> block(kSaveBlockSize);
    ASSERT_EQ(WriteSaveBlock(block.data()), kSaveBlockSize);
    g_HiResOption = 1;
    ReadSaveBlock(block.data(), kSaveBlockSize);
    for (int runs = 0; g_Title.step < 2 && runs < 500; ++runs)
        Frame();
    ASSERT_EQ(g_HiResOption, 1u);
    ClosePanel(&TitlePanel);
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_FALSE(IsPanelOpen(&TitlePanel));
    EXPECT_EQ(g_HiResOption, 0u);
}

TEST_F(TitleTest, StartHeldAtBootFadesItsMessageFirst)
{
    g_MenuPadReads = 100;  // past the read that records a held START
    g_StartHeldAtBoot[0] = 1;
    while (g_Title.step < 2)
        Frame();
    // The boot-time START flag is carried into the title's own startHeld.
    ASSERT_EQ(g_Title.startHeld, 1u);
    int runs = 0;
    // The wait starts when the message has faded, so the retrace count at that moment, 2000,
    // becomes startTime.
    g_RetraceCount = 2000;
    while (g_Title.startHeld) {
        Frame();
        ++runs;
    }
    EXPECT_EQ(runs, 32) << "255 down at 8 a run";
    EXPECT_EQ(g_Title.startTime, 2000u);
    runs = 0;
    while (g_Title.step == 2) {
        Frame();
        ++runs;
    }
    // The title's fade-in needs 255 / 4, rounded up, which is 64 runs.
    EXPECT_EQ(runs, 64) << "then the title fades in at 4 a run";
}

TEST(DefaultRecords, AGhostGivesHalfAgainItsTimeUpToNinetySeconds)
{
    // Half again: 3000 + 1500 = 4500. 3700 + 1850 = 5550 is capped at 5400.
    EXPECT_EQ(DefaultRecordTime(3700), 5400);
    EXPECT_EQ(DefaultRecordTime(3000), 4500);
    // Times from a damaged ghost: no overflow, no negative record.
    EXPECT_EQ(DefaultRecordTime(0x7FFFFFFF), 5400);
    EXPECT_EQ(DefaultRecordTime(0x60000000), 5400);
    // A negative time gives 0 rather than a negative record.
    EXPECT_EQ(DefaultRecordTime(-3000), 0);
}

// ---- The thread's hand-over timings ----

class FrontEndThreadTest : public TextFixture {
protected:
    // g_FrontEnd is zeroed before the set-up message so every test starts from the same thread
    // state; set-up leaves it in state 4.
    void SetUp() override
    {
        TextFixture::SetUp();
        g_FrontEnd = {};
        HandleFrontEndMessage(kMsgSetUp);
    }
    // Sends one logic tick and one render per step, with a Rewind between them, until the state is
    // reached. Returns the ticks taken; 1000 means it never got there.
    int TicksUntil(int state)
    {
        int ticks = 0;
        while (g_FrontEnd.state != state && ticks < 1000) {
            HandleFrontEndMessage(kMsgLogicTick);
            Rewind();
            HandleFrontEndMessage(kMsgRender);
            ++ticks;
        }
        return ticks;
    }
};

TEST_F(FrontEndThreadTest, TheFirstStartShowsTheTitle)
{
    EXPECT_EQ(g_FrontEnd.state, 4);
    // The first tick after set-up opens the fade panel, and five more tick-render pairs bring up
    // the title beneath it.
    HandleFrontEndMessage(kMsgLogicTick);
    EXPECT_TRUE(IsPanelOpen(&FadePanel)) << "from black";
    for (int i = 0; i < 5; ++i) {
        HandleFrontEndMessage(kMsgLogicTick);
        Rewind();
        HandleFrontEndMessage(kMsgRender);
    }
    EXPECT_TRUE(IsPanelOpen(&TitlePanel));
}

TEST_F(FrontEndThreadTest, RaceHandOverAndReturnTakeTheirTicks)
{
    // Opening the race start screen and ticking until state 5 empties the stack and asks for the
    // race. The caption must then be in phase 2.
    OpenRaceStartScreen(0);
    TicksUntil(5);
    ASSERT_EQ(g_FrontEnd.state, 5) << "the stack emptied and the race was asked for";
    EXPECT_EQ(g_CaptionPhase, 2u);
    HandleFrontEndMessage(kMsgRaceReady);
    g_CaptionPhase = 3;  // the caption's own timing is the caption's business
    HandleFrontEndMessage(kMsgLogicTick);
    ASSERT_EQ(g_FrontEnd.state, 7);
    // From state 7, 61 ticks pass before state 1.
    EXPECT_EQ(TicksUntil(1), 61) << "the fade into the race";

    // A second set-up message brings the thread back from the race into state 2. It takes 31 ticks
    // to reach state 3 and 6 more to reach state 4, with the fade open.
    HandleFrontEndMessage(kMsgSetUp);
    ASSERT_EQ(g_FrontEnd.state, 2);
    EXPECT_EQ(TicksUntil(3), 31) << "the fade out of the race";
    EXPECT_EQ(TicksUntil(4), 6) << "six black frames, then the menus";
    EXPECT_TRUE(IsPanelOpen(&FadePanel));
}

// The time trial's lap is kept whole across the front end's reset, wherever
// the race left it: here the race's zeroed records fill the memory up to the
// place where the new heap puts its directory, and the lap lies under it.
TEST_F(FrontEndThreadTest, TheTimeTrialsLapIsKeptWholeWhereverTheRaceLeftIt)
{
    const auto* directory = reinterpret_cast<const uint8_t*>(g_PackedDirectory);
    ASSERT_NE(directory, nullptr);
    ASSERT_GT(g_PackedDirCount, 0u);
    ArenaReset();
    const auto* start = static_cast<const uint8_t*>(ArenaTop());
    // Zeroed memory fills from the arena top to 1024 bytes below the directory, rounded down to
    // 16. The lap allocated next therefore straddles the directory, as the two assertions check.
    const auto before = static_cast<uint32_t>((directory - start - 1024) & ~15);
    std::memset(ArenaAlloc(before), 0, before);
    auto* lap = static_cast<GhostRecord*>(ArenaAlloc(sizeof(GhostRecord)));
    ASSERT_LT(reinterpret_cast<const uint8_t*>(lap), directory);
    ASSERT_GT(reinterpret_cast<const uint8_t*>(lap + 1), directory);
    std::memset(lap, 0, sizeof *lap);
    lap->active = 1;
    lap->sampleCount = kGhostMaxSamples;
    lap->lapTime = 4321;
    for (int32_t i = 0; i < kGhostMaxSamples; ++i)
        lap->samples[i] = GhostSample{0x01020304u * static_cast<uint32_t>(i + 1), static_cast<uint16_t>(i),
                                      static_cast<uint16_t>(3 * i)};
    // The expected copy is the lap with active cleared and passed through UnswapGhostRecord; the
    // handle must hold exactly this.
    GhostRecord stored = *lap;
    stored.active = 0;
    UnswapGhostRecord(&stored);
    // The race's playback pointer is kept aside and restored right after InitFrontEnd, so only
    // this call sees the planted lap.
    GhostRecord* const racePlayback = g_GhostPlayback;
    g_GhostPlayback = lap;
    g_GameMode = kGameModeTimeTrial;
    g_NumBikes = 0;
    g_FinishOrder.count = 0;

    InitFrontEnd(0);
    g_GhostPlayback = racePlayback;
    ASSERT_NE(g_NewGhostHandle, 0);
    ASSERT_GE(HandleSize(g_NewGhostHandle), sizeof(GhostRecord));
    EXPECT_EQ(std::memcmp(HandleToPointer(g_NewGhostHandle), &stored, sizeof stored), 0);
    g_GameMode = 0;
}

// A race that left no finishing order (its set-up was refused) shows no
// results; the menus open rather than the next race.
TEST_F(FrontEndThreadTest, ARaceWithNoFinishingOrderReturnsToTheMainMenu)
{
    for (int32_t mode : {kGameModeTimeTrial, kGameModeTournament}) {
        SCOPED_TRACE(mode);
        g_GameMode = mode;
        g_NumBikes = 0;
        g_FinishOrder.count = 0;
        g_RaceQuit = 1;
        // State 3 with six drawn frames and a quit race is the point where the thread decides what
        // follows the race; one tick must reach state 4.
        g_FrontEnd.state = 3;
        g_FrontEnd.drawCount = 6;
        HandleFrontEndMessage(kMsgLogicTick);
        ASSERT_EQ(g_FrontEnd.state, 4);
        // Up to 120 tick-render pairs must leave the thread in state 4, with the main menu current
        // or pending and no results recorded.
        for (int tick = 0; tick < 120 && g_FrontEnd.state == 4; ++tick) {
            HandleFrontEndMessage(kMsgLogicTick);
            Rewind();
            HandleFrontEndMessage(kMsgRender);
        }
        EXPECT_EQ(g_FrontEnd.state, 4) << "no race may start by itself";
        EXPECT_TRUE(g_MenuScreen.current == &MainMenuPage || g_MenuScreen.pending == &MainMenuPage);
        EXPECT_EQ(g_ResultsCount, 0);
    }
    g_GameMode = 0;
    g_RaceQuit = 0;
}

TEST_F(FrontEndThreadTest, ATimeTrialRacesTheCourseRecordOrForSpecialBikesTheFasterBuiltInGhost)
{
    const auto ghost = static_cast<uint32_t>(testdata::BuiltInGhostLapTime(0));
    struct Case {
        int32_t mode, bike;
        uint32_t record;
        int32_t isGhost;
        uint32_t toBeat;
    };
    // Mode 1 is the time trial, as the last case shows with mode 0. With the record one unit
    // slower than the ghost, a special bike races the ghost, but an equal ghost is not chosen.
    const Case cases[] = {
        {1, 0, ghost + 1, 0, ghost + 1},   // an ordinary bike races the record
        {1, 10, ghost + 1, 1, ghost},      // a special bike races the faster ghost
        {1, 12, ghost, 0, ghost},          // an equal ghost is not faster
        {0, 10, ghost + 1, 0, ghost + 1},  // only in a time trial
    };
    ProfileRecord rider{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bike * 100 + c.mode);
        g_GameMode = c.mode;
        g_SelectedTrack = 0;
        g_TrackVariant = 0;
        rider.bikeChoice = c.bike;
        g_RacerProfiles[0] = &rider;
        g_GameData.trackRecords[0].lapRecords[0] = RecordEntry{c.record, 3, "Holder"};
        // Calling the race-start panel's create directly is enough to choose the record to beat.
        RaceStartPanel.create();
        EXPECT_EQ(g_RecordIsGhost, c.isGhost);
        EXPECT_EQ(g_RecordToBeat.time, c.toBeat);
    }
}

TEST_F(FrontEndThreadTest, TheRandomTrackCheatPicksAnOpenCourseOrAnArena)
{
    struct Pair {
        int32_t track, course;
    };
    struct Case {
        std::vector<Pair> open;
        int32_t track, course;
        uint32_t retrace;
        int32_t newTrack, newCourse;
    };
    const std::vector<Pair> three = {{0, 0}, {2, 5}, {11, 1}};
    // For a course (track below 13), the open pairs form a list counted track by track, and the
    // retrace count modulo its length picks one. 0 % 3 gives (0, 0), 4 % 3 = 1 gives (2, 5), and 5
    // % 3 = 2 gives (11, 1).
    const Case cases[] = {
        {three, 3, 2, 0, 0, 0},      // pairs counted track by track
        {three, 3, 2, 4, 2, 5},      // 4 % 3
        {three, 12, 0, 5, 11, 1},    // track 12 is below 13
        {{{12, 3}}, 7, 2, 9, 7, 2},  // track 12's courses never qualify: none does
        {{}, 5, 1, 3, 5, 1},         // nothing open: the selection stays
        {three, 13, 3, 8, 15, 0},    // an arena picks an arena
        {three, 18, 0, 17, 18, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track * 100 + static_cast<int32_t>(c.retrace));
        // All course flags are cleared each case, so only the listed pairs count as open.
        for (TrackRecords& records : g_GameData.trackRecords)
            std::fill(std::begin(records.courseFlags), std::end(records.courseFlags), 0u);
        for (const Pair& p : c.open)
            g_GameData.trackRecords[p.track].courseFlags[p.course] = 1;
        g_SelectedTrack = c.track;
        g_TrackVariant = c.course;
        g_RetraceCount = c.retrace;
        ChooseRandomTrack();
        EXPECT_EQ(g_SelectedTrack, c.newTrack);
        EXPECT_EQ(g_TrackVariant, c.newCourse);
    }
}

TEST_F(FrontEndThreadTest, TheRandomTrackCheatWordMovesTheRaceStartButNotADemo)
{
    g_GameMode = 0;
    for (TrackRecords& records : g_GameData.trackRecords)
        std::fill(std::begin(records.courseFlags), std::end(records.courseFlags), 0u);
    g_GameData.trackRecords[4].courseFlags[3] = 1;
    g_CheatFlags = 0;
    char word[16] = "Sankor";
    // Confirming the word through the name-entry handler is what sets the cheat bit 0x200.
    OpenNameEntry(206, 8, word, nullptr, nullptr, nullptr);
    NameEntryHandler(g_MenuPadStates, &NameEntryPage, kPageConfirm, 0, 0);
    ASSERT_EQ(g_CheatFlags, 0x200u);
    // With only track 4's course 3 open, a normal race start moves the selection there, while a
    // demo race keeps track 1, course 0.
    for (uint32_t demo : {1u, 0u}) {
        g_DemoRace = demo;
        g_SelectedTrack = 1;
        g_TrackVariant = 0;
        RaceStartPanel.create();
        EXPECT_EQ(g_SelectedTrack, demo ? 1 : 4);
        EXPECT_EQ(g_TrackVariant, demo ? 0 : 3);
    }
    // The demo and cheat globals are cleared so later tests start without the cheat.
    g_DemoRace = 0;
    g_CheatFlags = 0;
    g_RaceCheatFlags = 0;
}

TEST(RaceTune, ChosenByTrackAndChoice)
{
    g_HumanCount = 1;
    struct Case {
        int32_t track, choice, tune;
    } cases[] = {{0, 0, 0}, {2, 0, 12}, {11, 0, 20}, {14, 0, 3}, {0, 3, 12}, {0, 13, 18}, {12, 0, 18}};
    for (const Case& c : cases) {
        g_SelectedTrack = c.track;
        g_MusicChoice = c.choice;
        EXPECT_EQ(ChooseRaceTune(), c.tune) << c.track << " " << c.choice;
    }
    // With three humans, track 0 and choice 0 give tune 18 instead of the single-player tune 0.
    g_HumanCount = 3;
    g_SelectedTrack = 0;
    EXPECT_EQ(ChooseRaceTune(), 18);
}

}  // namespace
