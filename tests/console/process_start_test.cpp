// A test binary run whole gives each case the start the program has
// (tests/support/clean_start.cpp), its working folder, environment and
// signals' actions too: each case here finds them as the first of them found
// them, then changes them, so that whichever runs second in one process sees
// what the first left.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" char** environ;

namespace {

struct ProcessSurroundings {
    std::string folder;
    std::vector<std::string> environment;
    bool fileSizeSignalIgnored = false;

    bool operator==(const ProcessSurroundings&) const = default;
};

ProcessSurroundings LookAround()
{
    ProcessSurroundings found;
    char folder[4096];
    found.folder = getcwd(folder, sizeof folder) ? folder : "(gone)";
    for (char** entry = environ; entry && *entry; ++entry)
        found.environment.emplace_back(*entry);
    std::sort(found.environment.begin(), found.environment.end());
    struct sigaction action;
    found.fileSizeSignalIgnored = sigaction(SIGXFSZ, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
    return found;
}

// A local static: the clean start leaves it as the first case built it.
const ProcessSurroundings& AtTheFirstCasesStart()
{
    static const ProcessSurroundings found = LookAround();
    return found;
}

void StartsAsTheFirstCaseDidThenMovesAway(const char* name)
{
    const ProcessSurroundings now = LookAround();
    EXPECT_TRUE(now == AtTheFirstCasesStart()) << "folder " << now.folder;

    const std::filesystem::path away = std::filesystem::temp_directory_path() /
                                       (std::string("quarnel-moved-") + name + std::to_string(getpid()));
    std::filesystem::create_directories(away);
    ASSERT_EQ(chdir(away.c_str()), 0);
    std::filesystem::remove(away);  // the folder gone from under the process
    setenv("QUARNEL_DATA", "/nowhere", 1);
    setenv("QUARNEL_DEBUG", "1", 1);
    unsetenv("QUARNEL_CONFIG");
    unsetenv("QUARNEL_AUDIO");
    std::signal(SIGXFSZ, SIG_IGN);
}

TEST(ProcessStart, TheFirstCaseMovesAwayAndChangesItsEnvironmentAndASignal)
{
    StartsAsTheFirstCaseDidThenMovesAway("first");
}

TEST(ProcessStart, TheSecondCaseStartsWhereTheFirstStarted)
{
    StartsAsTheFirstCaseDidThenMovesAway("second");
}

}  // namespace
