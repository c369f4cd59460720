// Play-throughs: the built game run headless from boot on the fixed clock,
// driven by an input script as a person would play it, across screens and
// subsystems. A run keeps the game's log lines, each with the number of
// frames shown before it, the mean brightness of every shown frame, and
// pictures of chosen frames, so a test can check the order of the screens,
// compare key moments with golden frames, and watch a measure over a span of
// frames where a fault shows only over time.
//
// Tests are written TEST_F(playthrough, what) so that ctest names them
// playthrough.what (`ctest -R ^playthrough` runs them alone).
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/game_data.h"
#include "frontend/save_block.h"
#include "frontend/text_bank.h"
#include "host/presenter.h"
#include "tests/pc/headless_run.h"

// How many pixels of the rectangle x0..x1, y0..y1 (ends excluded) `is` holds
// for.
template <typename Is> int PixelsIn(const golden::Picture& p, int x0, int y0, int x1, int y1, Is is)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* c = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
            n += is(c[0], c[1], c[2]) ? 1 : 0;
        }
    return n;
}

// A shot's picture; an empty one, the failure said, when it cannot be read.
inline golden::Picture ShotPicture(const std::string& path)
{
    golden::Picture picture;
    std::string error;
    EXPECT_TRUE(golden::ReadPngFile(path, &picture, &error)) << error;
    return picture;
}

// A pixel's brightness, 0 to 255.
inline int PixelLuma(const golden::Picture& p, int x, int y)
{
    const uint8_t* c = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
    return (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000;
}

// Writes a fresh game's save but for the first player's bike (below).
inline void WriteSaveWithFirstPlayersBike(const std::string& folder, int32_t bike);

class PlayThrough : public HeadlessRun {
protected:
    struct LogLine {
        long frame;  // frames shown before the line was said
        std::string text;
    };
    struct Span {
        double least = 0, most = 0, mean = 0;
    };

    // Runs the game for `frames` frames with the script, keeping pictures of
    // the `shots` frames. extraEnv_, keepUser_ and gameArgs_ apply as for
    // RunGame, and pixelsUnread_.
    void Play(int frames, const std::string& script = "", std::vector<long> shots = {})
    {
        shots_ = std::move(shots);
        const std::string settings = extraEnv_;
        extraEnv_ += " QUARNEL_FRAME_LOG=1";
        if (pixelsUnread_)
            extraEnv_ += " QUARNEL_TEST_NO_PIXELS=1";
        drawn_ = !pixelsUnread_;
        if (!shots_.empty()) {
            extraEnv_ += " QUARNEL_SCREENSHOT_FRAME=";
            for (size_t i = 0; i < shots_.size(); ++i)
                extraEnv_ += (i ? "," : "") + std::to_string(shots_[i]);
        }
        RunGame(frames, script);
        extraEnv_ = settings;
        Parse();
    }

public:
    // An input script pressing each key for `hold` passes from its pass (the
    // main loop makes about two passes a frame). In a race the arrows move a
    // stick that needs four passes to leave its dead zone.
    static std::string Keys(const std::vector<std::pair<int, const char*>>& presses, int hold = 2)
    {
        std::string script;
        for (const auto& [pass, key] : presses)
            script += "at " + std::to_string(pass) + " key " + key + " down\nat " +
                      std::to_string(pass + hold) + " key " + key + " up\n";
        return script;
    }

    // Return every 400 passes before `passes`: with QUARNEL_TEST_CUP it
    // leads each round's results on to its standings, the save and the next
    // round (the first round's standings are left by frame 2030).
    static std::string ReturnEvery400Passes(int passes)
    {
        std::vector<std::pair<int, const char*>> keys;
        for (int pass = 400; pass < passes; pass += 400)
            keys.push_back({pass, "return"});
        return Keys(keys);
    }

    // The camera keys a player of a weapons race reaches every camera with:
    // camera nearer held past the nearest chase and pressed again, the close
    // camera; the look back held, with the inset showing the way ahead; the
    // camera option's inset; camera farther, the chase again.
    static std::string CameraKeysOfAWeaponsRace()
    {
        return "at 1400 key i down\nat 1700 key i up\n" + Keys({{1800, "i"}}) +
               "at 2200 key m down\nat 2300 key m up\n" + Keys({{2400, "n"}, {2600, "n"}}) +
               "at 2650 key o down\nat 2750 key o up\n";
    }

    // The keys from the title through the main menu, the solo page's time
    // trial, its track and course to the bike selection, then R (Space) to
    // its controls page, followed by `more`.
    static std::vector<std::pair<int, const char*>>
    ToTheControlsPage(std::vector<std::pair<int, const char*>> more)
    {
        std::vector<std::pair<int, const char*>> keys = {{300, "space"},  {500, "right"},  {600, "return"},
                                                         {760, "return"}, {920, "return"}, {1080, "return"},
                                                         {1240, "space"}};
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    }

    // The keys from the title to the options' progress-code entry, then
    // `code` typed and Return: the code's wheel opens on 9, to the right come
    // the lower digits, then the consonants from Z down to B. Returns the
    // keys (for Keys); `end` is set to the pass of the Return.
    static std::vector<std::pair<int, const char*>> ProgressCodeTyped(const std::string& code,
                                                                      int* end = nullptr)
    {
        std::vector<std::pair<int, const char*>> typed = {
            {300, "space"},   {500, "right"},  {540, "right"},  {600, "return"}, {1200, "right"},
            {1250, "right"},  {1300, "right"}, {1350, "right"}, {1400, "right"}, {1450, "right"},
            {1540, "return"}, {1700, "right"}, {1760, "return"}};
        const std::string wheel = "987654321ZXWVTSRQPNMLKJHGFDCB";
        int pass = 1960;
        size_t at = 0;
        for (const char c : code) {
            const size_t to = wheel.find(c);
            for (; at < to; ++at, pass += 10)
                typed.push_back({pass, "right"});
            for (; at > to; --at, pass += 10)
                typed.push_back({pass, "left"});
            typed.push_back({pass, "space"});
            pass += 10;
        }
        typed.push_back({pass + 20, "return"});
        if (end)
            *end = pass + 20;
        return typed;
    }

    // Space leaves the title, then the solo page, the time trial, the skill,
    // the track (Right on its page for the next track), the course and the
    // bike are chosen and the player made ready; the race starts on its grid
    // at about pass 3000, and the throttle is held from before the start.
    static std::string TimeTrialToTheGrid(bool nextTrack = false)
    {
        std::string script = "at 600 key space down\nat 606 key space up\n"
                             "at 900 key right down\nat 906 key right up\n";
        for (int pass = 1100; pass <= 2300; pass += 200)
            script += "at " + std::to_string(pass) + " key return down\nat " + std::to_string(pass + 6) +
                      " key return up\n";
        if (nextTrack)
            script += "at 1400 key right down\nat 1406 key right up\n";
        return script + "at 2400 key j down\n";
    }

    // The settings file giving the second controller a map of its own: A on
    // button 0 of the first joystick, the stick on the keys W, A, S, D.
    static std::string SecondControllerSettings()
    {
        const uint32_t kJoyButton0 = (1u << 27) | (1u << 29);
        const uint32_t masks[14] = {0x8000, 0x4000, 0x0020, 0x0010, 0x2000, 0x1000, 0x0800,
                                    0x0200, 0x0100, 0x0400, 0x0008, 0x0002, 0x0001, 0x0004};
        auto hex = [](uint32_t word) {
            char text[9];
            for (int i = 0; i < 4; ++i)
                std::snprintf(text + 2 * i, 3, "%02x", (word >> (8 * i)) & 0xFF);
            return std::string(text);
        };
        std::string digital, analogue;
        for (int i = 0; i < 14; ++i)
            digital += hex(masks[i]) + hex(i == 0 ? kJoyButton0 : 0);
        const uint32_t kKey = 1u << 26;
        for (uint32_t key : {kKey | 0x1E, kKey | 0x20, kKey | 0x1F, kKey | 0x11})  // A, D, S, W
            analogue += hex(key);
        return "quarnel-registry 1\n"
               "key HKEY_LOCAL_MACHINE \"Software\\Halvorn Entertainment\\Brevanta\\1.00\"\n"
               "value \"cont2digital\" binary " +
               digital + "\nvalue \"cont2analogue\" binary " + analogue + "\n";
    }

    // With QUARNEL_TEST_MULTI=1 and the second controller's settings: the
    // title left with Space, the multi-player page's second item (a placed
    // start for two or more) on a built track, its first course; on the bike
    // selection the first player joins with Start and is ready, the second
    // joins and is ready with A of his joystick (passes 1320 and 1400).
    static std::string ToAPlacedStart()
    {
        std::string script = "joystick 0 name pad buttons 4\n" + Keys({{300, "space"},
                                                                       {500, "right"},
                                                                       {600, "return"},
                                                                       {760, "return"},
                                                                       {920, "return"},
                                                                       {1080, "return"},
                                                                       {1240, "return"}});
        return script + PressButton(1320, 0) + PressButton(1400, 0);
    }

    // Button `button` of the first joystick pressed at `pass`.
    static std::string PressButton(int pass, int button)
    {
        return "at " + std::to_string(pass) + " joy 0 button " + std::to_string(button) + " down\nat " +
               std::to_string(pass + 2) + " joy 0 button " + std::to_string(button) + " up\n";
    }

protected:
    // A race paused at `pass` (Escape is START) and quit from the pause
    // menu: down to "quit", Return, up to "yes", Return.
    static std::string QuitFromPause(int pass)
    {
        return Keys({{pass, "escape"},
                     {pass + 20, "down"},
                     {pass + 40, "return"},
                     {pass + 60, "up"},
                     {pass + 80, "return"}},
                    4);
    }

    // The next runs start from a fresh game's save but for the first
    // player's bike (WriteSaveWithFirstPlayersBike), kept from run to run;
    // with `bike` -1, from no save, each run in a fresh user folder.
    void StartFromSaveWithBike(int32_t bike)
    {
        keepUser_ = bike >= 0;
        std::filesystem::remove_all(UserFolder());
        if (bike >= 0)
            WriteSaveWithFirstPlayersBike(UserFolder(), bike);
    }

    // The frame count at the first line holding `text` said at or after
    // `from` frames, or -1.
    long FrameOf(const std::string& text, long from = 0) const
    {
        for (const LogLine& line : log_)
            if (line.frame >= from && line.text.find(text) != std::string::npos)
                return line.frame;
        return -1;
    }
    // How many lines hold `text`.
    int Count(const std::string& text) const
    {
        return static_cast<int>(std::count_if(log_.begin(), log_.end(), [&](const LogLine& line) {
            return line.text.find(text) != std::string::npos;
        }));
    }

    // Each text said after the one before it, in this order; on a failure the
    // message names the step, where the run was and the screens it went
    // through. Returns the frame of the last step (-1 on a failure).
    long ExpectInOrder(const std::vector<std::string>& steps) const
    {
        size_t at = 0;
        long frame = 0;
        for (const std::string& step : steps) {
            size_t found = at;
            while (found < log_.size() && log_[found].text.find(step) == std::string::npos)
                ++found;
            if (found == log_.size()) {
                ADD_FAILURE() << "\"" << step << "\" never came after frame " << frame
                              << "; the screens of the run:\n"
                              << Screens();
                return -1;
            }
            frame = log_[found].frame;
            at = found + 1;
        }
        return frame;
    }

    // A run with QUARNEL_TEST_FRAME_CHECK=1 drew every frame again from the
    // first frame's modes, none came out otherwise and none ended with a
    // colour mode on.
    void ExpectFramesAlike() const
    {
        EXPECT_GT(FrameOf("frame check: every frame is drawn again"), -1) << "the check never ran";
        std::string differing;
        int n = 0;
        for (const LogLine& line : log_)
            if ((line.text.find("pixels differ when drawn") != std::string::npos ||
                 line.text.find("ends with colour modes on") != std::string::npos) &&
                n++ < 8)
                differing += "  frame " + std::to_string(line.frame) + ": " + line.text + "\n";
        EXPECT_EQ(n, 0) << n
                        << " frames drew otherwise from the first frame's modes or left a colour mode on:\n"
                        << differing << Screens();
    }

    // The lines that change screens, with their frames (for failure messages).
    std::string Screens() const
    {
        static const char* const kScreenWords[] = {"menu page",  "cut-scene",   "game mode",  "page ",
                                                   "race",       "message box", "saved data", "loaded data",
                                                   "name entry", "cheat word"};
        std::ostringstream out;
        for (const LogLine& line : log_)
            for (const char* word : kScreenWords)
                if (line.text.find(word) != std::string::npos) {
                    out << "  frame " << line.frame << ": " << line.text << "\n";
                    break;
                }
        return out.str();
    }

    double Luma(long frame) const
    {
        ExpectDrawn();
        auto it = luma_.find(frame);
        EXPECT_NE(it, luma_.end()) << "frame " << frame << " was not shown";
        return it == luma_.end() ? 0.0 : it->second;
    }
    // The brightness over frames [from, to].
    Span LumaOver(long from, long to) const
    {
        ExpectDrawn();
        Span span{1e9, -1e9, 0};
        int n = 0;
        for (auto it = luma_.lower_bound(from); it != luma_.end() && it->first <= to; ++it, ++n) {
            span.least = std::min(span.least, it->second);
            span.most = std::max(span.most, it->second);
            span.mean += it->second;
        }
        EXPECT_GT(n, 0) << "no frame shown in " << from << ".." << to;
        if (n)
            span.mean /= n;
        return span;
    }

    // The event caption shown from the hand-over to a race at frame
    // `handOver`: a dark picture (the track's picture at a third of its
    // brightness) under a clean title, the same on every frame once it has
    // faded in; a clear that fails shows as a picture piling up brighter
    // frame after frame.
    void ExpectCaptionDarkAndSteady(long handOver) const
    {
        const Span shown = LumaOver(handOver + 50, handOver + 140);
        EXPECT_LT(shown.most, 40.0) << "from frame " << handOver << "\n" << Screens();
        EXPECT_LT(shown.most - shown.least, 1.0) << "from frame " << handOver << "\n" << Screens();
    }

    std::string ShotPath(long frame) const
    {
        ExpectDrawn();
        return shots_.size() == 1 ? Screenshot() : host::ScreenshotPathFor(Screenshot(), frame);
    }
    // The picture of a shot frame (a failure, and no pixels, when it was not
    // written).
    golden::Picture PictureOf(long frame) const
    {
        golden::Picture picture;
        std::string error;
        EXPECT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << frame << ": " << error;
        return picture;
    }
    // The frames from `from` to `to`, both included: a span of shots.
    static std::vector<long> FramesFrom(long from, long to)
    {
        std::vector<long> frames;
        for (long f = from; f <= to; ++f)
            frames.push_back(f);
        return frames;
    }
    void ExpectShotMatches(long frame, const std::string& name) const
    {
        golden::Picture picture;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << frame << ": " << error;
        golden::ExpectMatchesReference(picture, name);
    }

    // The mean difference of the colour channels of two shot frames: near 0
    // where the picture stood still between them.
    double MeanDifference(long a, long b) const
    {
        golden::Picture first, second;
        std::string error;
        EXPECT_TRUE(golden::ReadPngFile(ShotPath(a), &first, &error)) << a << ": " << error;
        EXPECT_TRUE(golden::ReadPngFile(ShotPath(b), &second, &error)) << b << ": " << error;
        EXPECT_EQ(first.rgb.size(), second.rgb.size());
        if (first.rgb.empty() || first.rgb.size() != second.rgb.size())
            return 0.0;
        double changed = 0;
        for (size_t i = 0; i < first.rgb.size(); ++i)
            changed += std::abs(static_cast<int>(first.rgb[i]) - static_cast<int>(second.rgb[i]));
        return changed / static_cast<double>(first.rgb.size());
    }

    std::vector<LogLine> log_;
    std::map<long, double> luma_;
    std::map<long, unsigned long> clock_;  // the millisecond clock at each frame
    // Set for the runs whose test reads only the log lines and the text
    // boxes: the game then rasterises no triangle (QUARNEL_TEST_NO_PIXELS), which
    // takes most of a headless run's time, and its frames' brightness and
    // pictures are not there to read.
    bool pixelsUnread_ = false;

private:
    void ExpectDrawn() const
    {
        EXPECT_TRUE(drawn_)
            << "the run drew no triangle (pixelsUnread_): it has no brightness or picture to read";
    }

    void Parse()
    {
        log_.clear();
        luma_.clear();
        clock_.clear();
        long frame = 0;
        std::istringstream in(errors_);
        std::string line;
        while (std::getline(in, line)) {
            long n = 0;
            double luma = 0;
            unsigned long ms = 0;
            if (std::sscanf(line.c_str(), "frame %ld luma %lf ms %lu", &n, &luma, &ms) >= 2) {
                frame = n;
                luma_[n] = luma;
                clock_[n] = ms;
                continue;
            }
            log_.push_back({frame, line});
        }
    }

    std::vector<long> shots_;
    bool drawn_ = true;
};

// A fresh game's save with `edit` made to it, written into `folder` as the
// game's save file.
template <typename Edit> void WriteSave(const std::string& folder, Edit edit)
{
    InitDefaultSaveData();
    g_LanguageTag = kEnglishLanguageTag;
    edit(g_SavedGameData);
    std::vector<char> block(kSaveBlockSize);
    ASSERT_EQ(WriteSaveBlock(reinterpret_cast<uint8_t*>(block.data())), kSaveBlockSize);
    std::filesystem::create_directories(folder);
    std::ofstream file(folder + "/newfile.dat", std::ios::binary);
    ASSERT_TRUE(file.write(block.data(), kSaveBlockSize)) << folder;
}

// The test hooks' races skip the bike selection and take the first player's
// bike as it stands, which a save of an earlier game sets: here a fresh
// game's save but for the bike that player chose in it.
inline void WriteSaveWithFirstPlayersBike(const std::string& folder, int32_t bike)
{
    WriteSave(folder, [bike](GameData& saved) { saved.humanProfiles[0].bikeChoice = bike; });
}

// ctest names the cases playthrough.<name>.
using playthrough = PlayThrough;
