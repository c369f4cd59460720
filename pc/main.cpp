// The process entry on Linux: it gives the game the command line it would
// have had (the arguments joined by spaces), binds the program's resources
// to the module and runs WinMain in the data directory.
//
// QUARNEL_DATA names the directory the game runs in, where it finds its data
// files, the first-run marker and the save file. Host settings that name
// files (QUARNEL_SCREENSHOT, QUARNEL_INPUT, QUARNEL_CONFIG) stay relative to
// the directory the program was started in.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/win32_user.h"
#include "pc/resources.h"
#include "pc/win_main.h"

namespace {

std::string JoinArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

void MakePathSettingAbsolute(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(value, error);
    if (!error)
        setenv(name, path.c_str(), 1);
}

void EnterDataDirectory()
{
    const char* data = std::getenv("QUARNEL_DATA");
    if (!data || !*data)
        return;
    std::error_code error;
    std::filesystem::path directory = std::filesystem::absolute(data, error);
    if (error || !std::filesystem::is_directory(directory, error) || chdir(directory.c_str()) != 0) {
        std::fprintf(stderr, "quarnel: QUARNEL_DATA \"%s\" is not a directory; using the current directory\n",
                     data);
        return;
    }
    setenv("QUARNEL_DATA", directory.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv)
{
    for (const char* setting : {"QUARNEL_SCREENSHOT", "QUARNEL_INPUT", "QUARNEL_CONFIG"})
        MakePathSettingAbsolute(setting);
    EnterDataDirectory();
    host::SetModuleResources(&ProgramResources());
    std::string commandLine = JoinArguments(argc, argv);
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.c_str(), SW_SHOWDEFAULT);
}
