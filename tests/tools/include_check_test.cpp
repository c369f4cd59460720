#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tools/include_check/include_rules.h"

namespace fs = std::filesystem;

namespace {

// A small tree with one layer of each kind; each case plants one include.
class IncludeCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("include-check-" + std::to_string(getpid()));
        fs::remove_all(root_);
        for (const char* file :
             {"console/os/os.h", "render/draw.h", "render/draw_internal.h", "data/load.h", "game/race/race.h",
              "game/race/cameras.h", "game/world/world.h", "game/world/objects/swarm.h", "pc/main.h"})
            Write(file, "#pragma once\n");
    }
    void TearDown() override { fs::remove_all(root_); }

    void Write(const std::string& file, const std::string& text)
    {
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text;
    }

    fs::path root_;
};

TEST_F(IncludeCheckTest, EachRuleNamesBothFiles)
{
    struct Case {
        const char* file;
        const char* include;
        const char* header;  // empty when the include is allowed
    };
    const Case cases[] = {
        {"render/a.cpp", "console/os/os.h", ""},
        {"data/a.cpp", "render/draw.h", ""},
        {"render/a.cpp", "data/load.h", "data/load.h"},
        {"console/a.cpp", "race/cameras.h", "game/race/cameras.h"},
        {"game/world/a.cpp", "race/race.h", ""},
        {"game/world/a.cpp", "race/cameras.h", "game/race/cameras.h"},
        {"game/race/a.cpp", "world/objects/swarm.h", "game/world/objects/swarm.h"},
        {"game/race/a.cpp", "race/cameras.h", ""},
        {"pc/a.cpp", "race/cameras.h", "game/race/cameras.h"},
        {"pc/a.cpp", "race/race.h", ""},
        {"game/race/a.cpp", "pc/main.h", "pc/main.h"},
        {"data/a.cpp", "render/draw_internal.h", "render/draw_internal.h"},
        {"render/a.cpp", "draw_internal.h", ""},
        {"tests/render/a.cpp", "render/draw_internal.h", ""},
        {"data/a.cpp", "<vector>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " includes " + c.include);
        Write(c.file, std::string("// planted\n#include \"") + c.include + "\"\n");
        auto found = include_check::CheckTree(root_);
        if (*c.header == '\0') {
            EXPECT_TRUE(found.empty()) << include_check::Describe(found.front());
        } else {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].file, c.file);
            EXPECT_EQ(found[0].line, 2);
            EXPECT_EQ(found[0].header, c.header);
            std::string text = include_check::Describe(found[0]);
            EXPECT_NE(text.find(c.file), std::string::npos);
            EXPECT_NE(text.find(c.header), std::string::npos);
        }
        fs::remove(root_ / c.file);
    }
}

}  // namespace
