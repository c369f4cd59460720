#include "pc_input_fixture.h"

#include "pc/main_loop.h"
#include "race/game_manager.h"

#include <vector>

namespace {

TEST_F(PcInputTest, KeysStepTheStickAndItFallsBackToCentre)
{
    Start();
    struct Case {
        const char* what;
        std::vector<int> keys;
        int start;
        uint32_t mode;
        std::vector<int> x;  // stick x after each pass
    };
    const Case cases[] = {
        {"released", {}, 40, 0, {29, 18, 7, 0, 0}},
        {"released from the left", {}, -15, 0, {-4, 0}},
        {"right held", {DIK_RIGHT}, 60, 0, {64, 68, 70, 70}},
        {"left held", {DIK_LEFT}, 0, 0, {-4, -8, -12}},
        {"left held in a menu", {DIK_LEFT}, 0, 1, {-8, -16}},
        {"both held", {DIK_LEFT, DIK_RIGHT}, 40, 0, {29, 18}},
    };
    for (const Case& c : cases) {
        std::memset(fake_->keys, 0, sizeof(fake_->keys));
        for (int key : c.keys)
            fake_->Key(key, true);
        g_KeyStickStep = c.mode ? 8 : 4;
        g_ContPads[0].stickX = static_cast<int8_t>(c.start);
        for (size_t i = 0; i < c.x.size(); ++i) {
            Pass(c.mode);
            EXPECT_EQ(int{g_ContPads[0].stickX}, c.x[i]) << c.what << ", pass " << i;
        }
    }
}

// The keyboard's stick over time: each pass steps it by 4 (8 in menus) and
// lets it fall back by 11 for every 6 ms the pass took, so a key moves the
// stick at the same speed whatever the frame rate.
TEST_F(PcInputTest, AHeldKeyMovesTheStickAtTheSameSpeedAtAnyPassLength)
{
    Start();
    struct Case {
        const char* what;
        uint32_t passMs;
        uint32_t mode;
        int heldPasses;      // Right held for these passes, then released
        std::vector<int> x;  // stick x after each pass
    };
    const Case cases[] = {
        {"6 ms", 6, 0, 20, {4,  8,  12, 16, 20, 24, 28, 32, 36, 40, 44,
                            48, 52, 56, 60, 64, 68, 70, 70, 70, 59, 48}},
        {"15 ms (the fixed clock)", 15, 0, 8, {10, 20, 30, 40, 50, 60, 70, 70, 43, 16, 0}},
        {"16 ms", 16, 0, 3, {10, 20, 30, 1, 0}},
        {"33 ms", 33, 0, 4, {22, 44, 66, 70, 10, 0}},
        {"15 ms in a menu", 15, 1, 4, {20, 40, 60, 70, 43}},
    };
    for (const Case& c : cases) {
        const FrameSteps steps = ComputeFrameSteps(MeasureFrameTime(c.passMs, 0), c.mode);
        g_KeyStickStep = steps.stickStep;
        g_KeyStickCentreStep = steps.centreStep;
        g_ContPads[0].stickX = 0;
        std::memset(fake_->keys, 0, sizeof(fake_->keys));
        fake_->Key(DIK_RIGHT, true);
        Pass(c.mode);  // a changed input mode clears the buttons once; the stick carries on
        g_ContPads[0].stickX = 0;
        for (size_t i = 0; i < c.x.size(); ++i) {
            fake_->Key(DIK_RIGHT, static_cast<int>(i) < c.heldPasses);
            ++g_PlayerPadCopies;  // the game has read the pads of the pass before
            Pass(c.mode);
            EXPECT_EQ(int{g_ContPads[0].stickX}, c.x[i]) << c.what << ", pass " << i;
        }
    }
}

// In the menus a state no tick has taken is held, while the keys read
// otherwise again, until a tick takes it, and the stick moves on meanwhile
// from where the keys brought it: a released stick is back inside the dead
// zone for the second tick after the release at any pass rate, and a release
// between two ticks is taken even when the key is down again before the
// next.
TEST_F(PcInputTest, EveryTickOfTheMenusTakesAReleaseAndAPress)
{
    Start();
    struct Case {
        const char* what;
        uint32_t passMs;
        int tickEvery;           // passes
        const char* right;       // Right held ('#') or not on each pass
        std::vector<int> taken;  // the stick each tick takes
    };
    const Case cases[] = {
        {"let go at 5 ms passes", 5, 6, "############........................", {0, 36, 70, 16, 0, 0}},
        {"let go and pressed between two ticks", 15, 4, "######...#####......", {0, 70, 16, 0, 16}},
    };
    for (const Case& c : cases) {
        const FrameSteps steps = ComputeFrameSteps(MeasureFrameTime(c.passMs, 0), 1);
        g_KeyStickStep = steps.stickStep;
        g_KeyStickCentreStep = steps.centreStep;
        g_ContPads[0].stickX = 0;
        Pass(1);
        std::vector<int> taken;
        for (int pass = 0; c.right[pass]; ++pass) {
            fake_->Key(DIK_RIGHT, c.right[pass] == '#');
            if (pass % c.tickEvery == 0) {
                taken.push_back(g_ContPads[0].stickX);
                ++g_PlayerPadCopies;
            }
            Pass(1);
        }
        EXPECT_EQ(taken, c.taken) << c.what;
    }
}

TEST_F(PcInputTest, UpAndDownDriveStickYAndKeyRedefinitionCentresIt)
{
    Start();
    fake_->Key(DIK_UP, true);
    Pass();
    Pass();
    EXPECT_EQ(int{g_ContPads[0].stickY}, 8);
    fake_->Key(DIK_UP, false);
    fake_->Key(DIK_DOWN, true);
    Pass();
    EXPECT_EQ(int{g_ContPads[0].stickY}, 4);
    g_KeyRedefineActive = 1;
    Pass();
    EXPECT_EQ(int{g_ContPads[0].stickY}, 0);
}

TEST_F(PcInputTest, JoystickAxesSetTheStickByTheSensitivityLevel)
{
    fake_->AddJoystick(12, 1, 0x7);
    Start();
    struct Case {
        int level;
        float position;
        int x;
    };
    // Dead zone and sensitivity: low 30 %/50, medium 20 %/75, high 10 %/100;
    // the axis reads (position past the dead zone) * 7000 / 100 * 100 / sensitivity.
    const Case cases[] = {
        {0, 0.5f, 40}, {1, 0.5f, 35}, {2, 0.5f, 31},   {1, -0.5f, -35}, {0, 1.0f, 70},
        {1, 1.0f, 70}, {2, 1.0f, 70}, {1, -1.0f, -70}, {1, 0.15f, 19},  {0, 0.25f, 19},
    };
    for (const Case& c : cases) {
        SetGlobalSensitivity(c.level);
        fake_->samples[0].axes[0] = c.position;
        g_ContPads[0].stickX = 30;  // an axis sets the stick outright; inside the dead zone it falls back
        Pass();
        EXPECT_EQ(int{g_ContPads[0].stickX}, c.x) << "level " << c.level << " at " << c.position;
    }
    // Joystick Y pulled towards the player is down on the stick.
    fake_->samples[0].axes[1] = 1.0f;
    Pass();
    EXPECT_EQ(int{g_ContPads[0].stickY}, -70);
}

TEST_F(PcInputTest, JoystickButtonsAndHatsStepTheStickAndTheLastSourceOfAButtonDecides)
{
    fake_->AddJoystick();
    fake_->AddJoystick();
    Start();
    // Each stick code reads the joystick it names: button 2 of joystick 0
    // pushes left, the hat of joystick 1 held right pushes right.
    g_PadAnalogueCodes[0][kStickXNegative] = JoyButtonCode(0, 2);
    g_PadAnalogueCodes[0][kStickXPositive] = JoyHatCode(1, 0, kHatRight);
    // A on key G and on button 1 of joystick 0: the button is read last.
    g_PadButtonMaps[0].entries[0].code = KeyCode(DIK_G) | JoyButtonCode(0, 1);
    struct Case {
        const char* what;
        bool button2;
        int32_t hat;
        bool keyG;
        bool button1;
        int start;
        int x;
        uint16_t a;
    };
    const Case cases[] = {
        {"button pushes left", true, host::kHatCentred, false, false, 10, 6, 0},
        {"hat pushes right", false, 9000, false, false, 10, 14, 0},
        {"a diagonal is not right", false, 4500, false, false, 10, 0, 0},
        {"both cancel and the stick centres", true, 9000, false, false, 30, 19, 0},
        {"the key alone is overruled by the button", false, host::kHatCentred, true, false, 0, 0, 0},
        {"the button alone presses", false, host::kHatCentred, false, true, 0, 0, kPadA},
    };
    for (const Case& c : cases) {
        fake_->samples[0].buttons[2] = c.button2;
        fake_->samples[0].buttons[1] = c.button1;
        fake_->samples[1].hats[0] = c.hat;
        fake_->Key(DIK_G, c.keyG);
        g_ContPads[0].stickX = static_cast<int8_t>(c.start);
        g_ContPads[0].button = kPadA;
        Pass();
        EXPECT_EQ(int{g_ContPads[0].stickX}, c.x) << c.what;
        EXPECT_EQ(g_ContPads[0].button & kPadA, c.a) << c.what;
    }
}

TEST_F(PcInputTest, HatPositionsGiveDirectionSetsAndMatchOnlyExactly)
{
    const struct {
        uint32_t value;
        uint32_t directions;
    } hats[] = {{0xFFFFFFFF, 0},   {0x0000FFFF, 0},
                {0, kHatUp},       {4500, kHatUp | kHatRight},
                {9000, kHatRight}, {13500, kHatDown | kHatRight},
                {18000, kHatDown}, {22500, kHatDown | kHatLeft},
                {27000, kHatLeft}, {31500, kHatUp | kHatLeft},
                {35999, kHatUp}};
    for (const auto& h : hats)
        EXPECT_EQ(HatDirections(h.value), h.directions) << h.value;

    fake_->AddJoystick();
    Start();
    fake_->samples[0].hats[0] = 4500;
    g_PadButtonMaps[0].entries[0].code = JoyHatCode(0, 0, kHatUp | kHatRight);
    g_PadButtonMaps[0].entries[1].code = JoyHatCode(0, 0, kHatUp);
    Pass();
    EXPECT_EQ(g_ContPads[0].button & (kPadA | kPadB), kPadA);
    fake_->samples[0].hats[0] = 0;
    Pass();
    EXPECT_EQ(g_ContPads[0].button & (kPadA | kPadB), kPadB);
}

TEST_F(PcInputTest, AnAxisUsedAsAButtonPressesBeyond63InItsDirection)
{
    fake_->AddJoystick();
    Start();  // medium sensitivity: full travel reads 93
    g_PadButtonMaps[0].entries[0].code = JoyAxisCode(0, kAxisX) | kCodeAxisPositive;  // A on X right
    g_PadButtonMaps[0].entries[1].code = JoyAxisCode(0, kAxisX);                      // B on X left
    const struct {
        float position;
        uint16_t buttons;
    } steps[] = {
        {1.0f, kPadA},          // right: A pressed, B (beyond 63 the wrong way) left as it was
        {0.5f, 0},              // 35: both released
        {-1.0f, kPadB},         // left: B pressed
        {1.0f, kPadA | kPadB},  // B is only released at 63 or less
        {0.0f, 0},
    };
    for (const auto& s : steps) {
        fake_->samples[0].axes[0] = s.position;
        Pass();
        EXPECT_EQ(g_ContPads[0].button & (kPadA | kPadB), s.buttons) << s.position;
    }
}

TEST_F(PcInputTest, InputModeAndScreenFlagsChooseTheKeys)
{
    fake_->AddJoystick();
    Start();
    struct Case {
        uint32_t mode;
        uint32_t textEntry;
        uint32_t cutscene;
        int key;
        uint16_t buttons;
    };
    const Case cases[] = {
        {0, 0, 0, DIK_G, kPadA},
        {0, 0, 0, DIK_1, 0},
        {1, 0, 0, DIK_1, kPadA},
        {1, 0, 0, DIK_RETURN, kPadStart},
        {1, 0, 0, DIK_SPACE, kPadR},
        {1, 0, 0, DIK_ESCAPE, kPadB},
        {1, 0, 0, DIK_G, 0},
        {1, 0, 0, DIK_PRIOR, kPadCLeft},
        {1, 0, 0, DIK_NEXT, kPadCRight},
        {0, 0, 0, DIK_NEXT, 0},
        {1, 1, 0, DIK_SPACE, kPadA},
        {1, 1, 0, DIK_BACK, kPadB},
        {1, 1, 0, DIK_ESCAPE, kPadZ},
        {1, 1, 0, DIK_RETURN, kPadStart},
        // Cut-scenes: Space, Backspace, Escape and Return are A, B, Z and Start.
        {1, 1, 1, DIK_ESCAPE, kPadZ},
        {1, 0, 1, DIK_RETURN, kPadStart},
        {1, 0, 1, DIK_SPACE, kPadA},
        {1, 0, 1, DIK_BACK, kPadB},
        {0, 1, 0, DIK_SPACE, kPadA},
        {0, 1, 0, DIK_G, 0},
        {0, 0, 1, DIK_G, kPadA},
    };
    for (const Case& c : cases) {
        std::memset(fake_->keys, 0, sizeof(fake_->keys));
        fake_->Key(c.key, true);
        g_TextEntryKeys = c.textEntry;
        g_CutsceneKeys = c.cutscene;
        g_ContPads[0].button = 0;
        Pass(c.mode);
        EXPECT_EQ(g_ContPads[0].button, c.buttons)
            << "mode " << c.mode << " text " << c.textEntry << " cut " << c.cutscene << " key " << c.key;
    }

    // Menus steer by the arrow keys only, not by the race's joystick axis.
    fake_->samples[0].axes[0] = 1.0f;
    g_TextEntryKeys = g_CutsceneKeys = 0;
    std::memset(fake_->keys, 0, sizeof(fake_->keys));
    fake_->Key(DIK_RIGHT, true);
    g_KeyStickStep = 8;
    g_ContPads[0].stickX = 0;
    Pass(1);
    EXPECT_EQ(int{g_ContPads[0].stickX}, 8);
}

// The fixed tables are the first controller's: a second player's own map,
// here a joystick button for A and a key for the stick, drives his pad in
// menus, text entry and cut-scenes as in a race.
TEST_F(PcInputTest, TheOtherControllersKeepTheirOwnMapsInEveryMode)
{
    fake_->AddJoystick();
    Start();
    g_PadButtonMaps[1].entries[0].code = JoyButtonCode(0, 3);
    g_PadAnalogueCodes[1][kStickXPositive] = KeyCode(0x26);
    fake_->samples[0].buttons[3] = 1;
    fake_->Key(0x26, true);  // L
    const uint32_t flags[][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 1, 0}};
    for (const auto& f : flags) {
        g_TextEntryKeys = f[1];
        g_CutsceneKeys = f[2];
        g_ContPads[1] = {};
        Pass(f[0]);
        EXPECT_EQ(g_ContPads[1].button, kPadA) << f[0] << f[1] << f[2];
        EXPECT_GT(int{g_ContPads[1].stickX}, 0) << f[0] << f[1] << f[2];
        EXPECT_EQ(g_ContPads[0].button, 0) << "the first controller's keys stay its own";
    }
}

TEST_F(PcInputTest, ChangingTheInputModeClearsTheFirstTwoPadsOnce)
{
    Start();
    Pass(0);
    for (OSContPad& pad : g_ContPads)
        pad.button = 0xFFFF;
    Pass(0);
    EXPECT_EQ(g_ContPads[3].button, 0xFFFF);  // unassigned mappings leave buttons alone
    Pass(1);
    EXPECT_EQ(g_ContPads[0].button, 0);
    EXPECT_EQ(g_ContPads[1].button, 0);
    EXPECT_EQ(g_ContPads[2].button, 0xFFFF);
    EXPECT_EQ(g_ContPads[3].button, 0xFFFF);
    g_ContPads[1].button = kPadA;
    Pass(1);
    EXPECT_EQ(g_ContPads[1].button, kPadA);
}

TEST_F(PcInputTest, JoysticksThatAreUnusableOrGoneDriveNothing)
{
    for (int i = 0; i < 9; ++i)
        fake_->AddJoystick();
    Start();
    EXPECT_EQ(g_PcInput.joystickCount, 8);  // a ninth is not recorded

    g_PadButtonMaps[0].entries[0].code = JoyButtonCode(0, 3);
    g_PadButtonMaps[0].entries[1].code = JoyHatCode(1, 0, kHatDown);
    fake_->samples[0].buttons[3] = 1;
    fake_->samples[1].hats[0] = 18000;
    Pass();
    EXPECT_EQ(g_ContPads[0].button & (kPadA | kPadB), kPadA | kPadB);

    g_ContPads[0].button = 0;
    g_PcInput.joysticks[0].usable = 0;
    g_PcInput.joysticks[1].usable = 0;
    Pass();
    Pass();
    EXPECT_EQ(g_ContPads[0].button & (kPadA | kPadB), 0);

    // An unplugged joystick reads centred and released.
    g_PcInput.joysticks[0].usable = 1;
    g_ContPads[0].button = 0;
    Pass();
    EXPECT_EQ(g_ContPads[0].button & kPadA, kPadA);
    fake_->attached[0] = false;
    Pass();
    Pass();
    EXPECT_EQ(g_ContPads[0].button & kPadA, 0);
}

TEST_F(PcInputTest, DevicesAreReacquiredAfterTheApplicationLosesFocus)
{
    fake_->AddJoystick();
    Start();
    fake_->Key(DIK_G, true);
    fake_->samples[0].buttons[0] = 1;
    g_PadButtonMaps[0].entries[1].code = JoyButtonCode(0, 0);
    host::DirectInputLoseFocus();
    Pass();  // in the background nothing can be read
    EXPECT_EQ(g_ContPads[0].button & (kPadA | kPadB), 0);
    host::DirectInputGainFocus();
    Pass();
    EXPECT_EQ(g_ContPads[0].button & (kPadA | kPadB), kPadA | kPadB);
}

TEST_F(PcInputTest, AStartThatCannotTakeTheKeyboardStillSetsUpTheKeys)
{
    fake_->AddJoystick();
    host::DirectInputLoseFocus();  // started behind another window
    EXPECT_EQ(InitPCInput(nullptr, nullptr), 0);
    EXPECT_EQ(g_PcInput.joystickCount, 0);
    EXPECT_EQ(g_PadButtonMaps[0].entries[0].code, KeyCode(DIK_G));
    EXPECT_NE(Settings().find("cont1digital"), std::string::npos);

    fake_->Key(DIK_G, true);
    Pass();
    EXPECT_EQ(g_ContPads[0].button & kPadA, 0);
    host::DirectInputGainFocus();  // the keyboard is taken on the next read
    Pass();
    EXPECT_EQ(g_ContPads[0].button & kPadA, kPadA);
}

TEST_F(PcInputTest, WithoutDevicesThePadsKeepTheirValuesAndShutDownIsSafe)
{
    g_ContPads[0] = {kPadA, 12, -3, 0, 0};
    Pass();
    EXPECT_EQ(g_ContPads[0].button, kPadA);
    EXPECT_EQ(int{g_ContPads[0].stickX}, 12);
    EXPECT_EQ(IsEscapeKeyUp(), 1);
    TermInput();
    TermInput();
    EXPECT_EQ(host::DirectInputLiveObjects(), 0);

    Start();
    TermInput();
    EXPECT_EQ(host::DirectInputLiveObjects(), 0);
}

}  // namespace
