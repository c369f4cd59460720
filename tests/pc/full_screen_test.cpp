// The built game under a real X server (Xvfb): full screen, the picture
// covers the whole screen, in the screen's own mode of its size or scaled
// to the desktop; with QUARNEL_WINDOW=1 it stays in a window. Skips, saying
// why, where Xvfb or xwd (the root window's screenshot) is not installed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/data/data_dir.h"

#ifndef QUARNEL_BINARY
#error "the full-screen runs need QUARNEL_BINARY"
#endif

namespace {

bool Installed(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a shell command in the background; its process id.
pid_t Launch(const std::string& command)
{
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void End(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Waits up to `seconds` for the text in the file.
bool WaitFor(const std::string& path, const std::string& text, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        if (ReadText(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The root window's picture from an xwd file (24-bit colour in 32-bit
// pixels): how many pixels are pure white, of how many, and the size.
struct Root {
    uint32_t width = 0, height = 0;
    uint64_t white = 0;
};

uint32_t Be32(const std::vector<uint8_t>& b, size_t at)
{
    return at + 4 <= b.size()
               ? uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3]
               : 0;
}

bool ReadRoot(const std::string& path, Root* root, std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    const uint32_t headerSize = Be32(b, 0), bytesPerLine = Be32(b, 48);
    const uint32_t colours = Be32(b, 76);
    root->width = Be32(b, 16);
    root->height = Be32(b, 20);
    const size_t pixels = size_t{headerSize} + size_t{colours} * 12;
    if (b.size() < 100 || Be32(b, 4) != 7 || Be32(b, 12) != 24 ||
        pixels + size_t{bytesPerLine} * root->height > b.size() || bytesPerLine < root->width * 4) {
        *why = "not a 24-bit xwd picture in 4-byte pixels (" + std::to_string(b.size()) + " bytes)";
        return false;
    }
    // Pixels in the file's byte order; white has all the colour bits.
    const bool lsbFirst = Be32(b, 28) == 0;
    const uint32_t colourBits = Be32(b, 56) | Be32(b, 60) | Be32(b, 64);
    for (uint32_t y = 0; y < root->height; ++y)
        for (uint32_t x = 0; x < root->width; ++x) {
            const uint8_t* p = &b[pixels + size_t{bytesPerLine} * y + size_t{x} * 4];
            uint32_t value =
                lsbFirst ? uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24
                         : uint32_t{p[3]} | uint32_t{p[2]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[0]} << 24;
            root->white += (value & colourBits) == colourBits;
        }
    return true;
}

TEST(FullScreen, ThePictureCoversTheScreenOfAnXServer)
{
    for (const char* program : {"Xvfb", "xwd"})
        if (!Installed(program))
            GTEST_SKIP() << program
                         << " is not installed (Debian: xvfb, x11-apps), so no X server to show on";
    TempDataDir data(testdata::BuildDataSet());
    const std::string work = data.path() + "-x";
    std::filesystem::create_directories(work);
    const std::string display = ":" + std::to_string(200 + getpid() % 700);
    const pid_t server =
        Launch("Xvfb " + display + " -screen 0 1280x960x24 -wr -nolisten tcp >/dev/null 2>&1");
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!std::filesystem::exists(socket)) {
        End(server);
        GTEST_SKIP() << "Xvfb did not start on " << display;
    }

    struct Case {
        const char* args;
        const char* env;
        bool covers;
    };
    const Case cases[] = {
        {"-w1280 -h960", "", true},                  // the screen's own mode
        {"-w640 -h480", "", true},                   // no such mode: scaled to the desktop
        {"-w640 -h480", "QUARNEL_WINDOW=1", false},  // a window in the middle
    };
    for (const Case& c : cases) {
        std::ostringstream command;
        command << "env DISPLAY=" << display << " SDL_VIDEODRIVER=x11 QUARNEL_VIDEO=sdl QUARNEL_AUDIO=none "
                << "QUARNEL_CLOCK=fixed QUARNEL_FRAME_LOG=1 QUARNEL_FRAMES=100000 QUARNEL_DATA="
                << data.path() << " QUARNEL_USER_DATA=" << work << "/user QUARNEL_CONFIG=" << work
                << "/settings " << c.env << " " << QUARNEL_BINARY << " " << c.args << " 2>" << work
                << "/errors";
        std::filesystem::remove(work + "/errors");  // not to be read before the new run writes it
        const pid_t game = Launch(command.str());
        const bool shown = WaitFor(work + "/errors", "frame 60 ", 120);
        // The game is held still while the root window is read: on the fixed
        // clock the title shows for 200 frames, which a fast machine draws in
        // a moment.
        kill(game, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int shot =
            std::system(("xwd -root -silent -display " + display + " >" + work + "/root.xwd").c_str());
        kill(game, SIGCONT);
        End(game);
        ASSERT_TRUE(shown) << c.args << " " << c.env << ": " << ReadText(work + "/errors").substr(0, 2000);
        ASSERT_EQ(shot, 0);
        Root root;
        std::string why;
        ASSERT_TRUE(ReadRoot(work + "/root.xwd", &root, &why)) << why;
        ASSERT_EQ(root.width, 1280u);
        ASSERT_EQ(root.height, 960u);
        // The desktop is white (the title's own picture is mostly black, its
        // text too small to count): what shows of it lies outside the game's.
        const double white = double(root.white) / (double(root.width) * root.height);
        if (c.covers)
            EXPECT_LT(white, 0.02) << c.args << " " << c.env;
        else
            EXPECT_GT(white, 0.5) << c.args << " " << c.env;
    }
    End(server);
    std::filesystem::remove_all(work);
}

}  // namespace
