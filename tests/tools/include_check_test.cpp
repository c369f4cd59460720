#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tools/source_tree_fixture.h"
#include "tools/include_check/include_rules.h"

namespace fs = std::filesystem;

namespace {

// A small tree with one layer of each kind; each case plants one include.
class IncludeCheckTest : public SourceTreeTest {
protected:
    void SetUp() override
    {
        SourceTreeTest::SetUp();
        for (const char* file :
             {"console/os/os.h", "render/draw.h", "render/draw_internal.h", "data/load.h",
              "game/race/cameras.h", "game/race/race_internal.h", "game/world/objects/swarm.h", "pc/main.h"})
            Write(file, "#pragma once\n");
    }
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
        {"game/world/a.cpp", "race/cameras.h", ""},
        {"game/race/a.cpp", "world/objects/swarm.h", ""},
        {"game/race/a.cpp", "race/race_internal.h", ""},
        {"game/world/a.cpp", "race/race_internal.h", "game/race/race_internal.h"},
        {"pc/a.cpp", "race/cameras.h", ""},
        {"pc/a.cpp", "race/race_internal.h", "game/race/race_internal.h"},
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
        // An empty header marks an allowed include. The streamed Describe of found.front() is only
        // evaluated when the expectation fails, that is when found is not empty.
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
        // Removing the planted file keeps this case's finding out of the next case's CheckTree
        // over the same tree.
        fs::remove(root_ / c.file);
    }
}

}  // namespace
