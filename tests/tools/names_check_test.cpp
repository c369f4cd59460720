/*
 * Tests the names check. IdentifiersOf must take only real identifiers from source text and skip
 * comments, string, character and raw-string literals, and the letters inside numbers. ReadLists
 * and Check compare a names list and a list of absences with the identifiers found in a tree. The
 * second test builds its tree in a per-process temporary folder and removes it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tools/names_check/names_rules.h"

namespace fs = std::filesystem;
using names_check::Check;
using names_check::IdentifiersOf;

namespace {

TEST(NamesCheckTest, CommentsStringsAndNumbersAreNotNames)
{
    // Each hiding place holds one name: a line comment, a block comment across lines, a string
    // with an escaped quote, a raw string whose )" does not end it because its delimiter is x, and
    // hex and exponent numbers whose letters must not read as names.
    auto ids = IdentifiersOf("// DrawFlock in a comment\n"
                             "/* SpinRecord\n spans lines */ int g_Real = 0x1F3204u;\n"
                             "const char* s = \"UpdateDecoy \\\" still a string\"; char q = '\\'';\n"
                             "auto r = R\"x(AnimSegment)\" )x\"; float f = 1.5e3f;\n"
                             "void DrawTrackLight();\n");
    EXPECT_EQ(ids.count("g_Real"), 1u);
    EXPECT_EQ(ids.count("DrawTrackLight"), 1u);
    for (const char* hidden : {"DrawFlock", "SpinRecord", "UpdateDecoy", "AnimSegment", "x1F3204u", "e3f"})
        EXPECT_EQ(ids.count(hidden), 0u) << hidden;
}

TEST(NamesCheckTest, ReportsMissingStaleAndUnknownAbsences)
{
    fs::path dir = fs::temp_directory_path() / ("names-check-" + std::to_string(getpid()));
    fs::create_directories(dir / "game");
    std::ofstream(dir / "names.txt") << "# names\nDrawA\nDrawB\nDrawC\nDrawD\nnot-a-name\n";
    std::ofstream(dir / "absent.txt")
        << "DrawC  the host draws it\nDrawD  folded into DrawA\nDrawE  gone\nDrawF\n";
    std::ofstream(dir / "game/a.cpp") << "void DrawA() {}  // DrawB is only a comment\nvoid DrawD() {}\n";

    auto lists = names_check::ReadLists(dir / "names.txt", dir / "absent.txt");
    ASSERT_EQ(lists.errors.size(), 2u);  // "not-a-name" and the absence without a reason
    EXPECT_NE(lists.errors[0].find("not-a-name"), std::string::npos);
    EXPECT_NE(lists.errors[1].find("DrawF"), std::string::npos);

    auto result = Check(lists, names_check::IdentifiersOfTree(dir));
    // DrawB is listed but only appears in a comment, so it is missing. DrawD is listed as absent
    // yet defined, so it is stale. DrawE has an absence reason but is not in names.txt, so it is
    // unknown. DrawC is absent with a reason and undefined, so it raises nothing.
    EXPECT_EQ(result.missing, std::vector<std::string>{"DrawB"});
    EXPECT_EQ(result.stale, std::vector<std::string>{"DrawD"});
    EXPECT_EQ(result.unknown, std::vector<std::string>{"DrawE"});
    fs::remove_all(dir);
}

}  // namespace
