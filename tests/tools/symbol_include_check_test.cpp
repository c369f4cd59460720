/*
 * Tests the symbol-include checker and its fix step. The checker flags a file that uses a name
 * declared in another subsystem's header without including that header. The fixture plants a
 * common header, a race camera header declaring one name of each kind, an internal race header and
 * a world header. Each case writes one file, runs CheckTree and removes the file again. The second
 * test has AddIncludes insert the missing include and then expects the tree to pass.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/source_tree_fixture.h"
#include "tools/symbol_include_check/symbol_rules.h"

namespace {

// Two subsystems' headers and a lower layer's; each case plants one file.
class SymbolIncludeCheckTest : public SourceTreeTest {
protected:
    void SetUp() override
    {
        SourceTreeTest::SetUp();
        Write("common/vec.h", "#pragma once\nstruct Vec3 { float x, y, z; };\nvoid Reset();\n");
        // One declaration of each kind: struct, plain and scoped enum, extern, inline reference,
        // template, functions and macro. Decoys sit beside them: a commented-out struct, a
        // forward-declared WorldObject, an empty anonymous namespace and a Reset that common/vec.h
        // also declares.
        Write("game/race/cameras.h", R"(#pragma once
#include <cstdint>
// struct NotDeclaredHere {};
struct WorldObject;
namespace {
}
struct ViewCamera {
    int32_t zoom;
    void Reset();
};
enum CameraMode : uint8_t { kCameraChase = 0, kCameraFixed = 2 };
enum class CameraLens { Wide, Narrow };
extern int32_t g_NumViews;
inline int32_t (&g_ViewZoom)[4] = g_Zooms;
template <typename T> T CameraLerp(T a, T b, float t) { return a + (b - a) * t; }
void SetCamera(int view, const ViewCamera& camera);
void Reset();
#define CAMERA_COUNT 4
)");
        Write("game/race/cameras_internal.h", "#pragma once\nvoid CameraStep();\n");
        Write("game/world/scenery.h", "#pragma once\nstruct WorldObject { int kind; };\n");
    }
};

TEST_F(SymbolIncludeCheckTest, NamesOfAnotherSubsystemNeedTheirHeader)
{
    struct Case {
        const char* file;
        const char* text;
        const char* name;  // empty when the file passes
        int line;
    };
    const Case cases[] = {
        {"game/world/a.cpp", "#include \"race/cameras.h\"\nViewCamera c;\n", "", 0},
        {"game/world/a.cpp", "#include \"world/scenery.h\"\n\nint n = g_NumViews;\n", "g_NumViews", 3},
        {"game/world/a.cpp", "void F()\n{\n    SetCamera(0, {});\n}\n", "SetCamera", 3},
        {"game/world/a.cpp", "int m = kCameraFixed;\n", "kCameraFixed", 1},
        {"game/world/a.cpp", "auto l = CameraLens::Wide;\n", "CameraLens", 1},
        {"game/world/a.cpp", "int z = g_ViewZoom[1] + CameraLerp(1, 2, 0.5f);\n", "g_ViewZoom", 1},
        {"pc/a.cpp", "int k = CAMERA_COUNT;\n", "CAMERA_COUNT", 1},
        {"pc/a.h", "#pragma once\nstruct Holder {\n    ViewCamera* camera;\n};\n", "ViewCamera", 3},
        // Its own subsystem, a member, a qualified name, a comment, a string,
        // a forward declaration, a name two headers declare, an internal
        // header's name: none of them asks for an include.
        {"game/race/a.cpp", "ViewCamera c;\n", "", 0},
        {"game/world/a.cpp", "void F(S& s) { s.SetCamera(1); p->g_NumViews = 2; Other::ViewCamera x; }\n", "",
         0},
        {"game/world/a.cpp", "// ViewCamera\n/* SetCamera */ const char* s = \"g_NumViews\";\n", "", 0},
        {"game/world/a.cpp", "struct ViewCamera;\nvoid Keep(ViewCamera* c);\n", "", 0},
        {"game/world/a.cpp", "void F() { Reset(); CameraStep(); }\n", "", 0},
        {"game/world/a.cpp", "NotDeclaredHere n;\n", "", 0},
        // Tests and tools are not checked unless asked for.
        {"tests/a.cpp", "ViewCamera c;\n", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ":\n" + c.text);
        Write(c.file, c.text);
        auto found = symbol_include_check::CheckTree(root_);
        // An empty name marks a passing file. Describe of found.front() only runs when the
        // expectation fails, so it never reads an empty result.
        if (*c.name == '\0') {
            EXPECT_TRUE(found.empty()) << symbol_include_check::Describe(found.front());
        } else {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(symbol_include_check::Describe(found[0]),
                      std::string(c.file) + ":" + std::to_string(c.line) + ": uses " + c.name +
                          " (declared in game/race/cameras.h) without including it");
            EXPECT_EQ(symbol_include_check::IncludeLine(found[0]), "#include \"race/cameras.h\"");
        }
        // Removing the case's file keeps its finding out of the next case's check.
        std::filesystem::remove(root_ / c.file);
    }
}

TEST_F(SymbolIncludeCheckTest, FixAddsOneIncludeAfterTheGameIncludes)
{
    // The game includes end with world/scenery.h, so the new include is expected right after it,
    // ahead of the blank line. The system include and the common header stay above it.
    Write("game/world/a.cpp",
          "#include <vector>\n\n#include \"common/vec.h\"\n#include \"world/scenery.h\"\n\n"
          "int n = g_NumViews + kCameraChase;\nViewCamera c;\n");
    Write("pc/b.h", "#pragma once\n\nint k = CAMERA_COUNT;\n");
    auto found = symbol_include_check::CheckTree(root_);
    // a.cpp uses three names from cameras.h yet yields one finding, so the two findings are one
    // per file.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(symbol_include_check::AddIncludes(root_, found),
              (std::vector<std::string>{"game/world/a.cpp", "pc/b.h"}));
    EXPECT_EQ(Read("game/world/a.cpp"),
              "#include <vector>\n\n#include \"common/vec.h\"\n#include \"world/scenery.h\"\n"
              "#include \"race/cameras.h\"\n\n"
              "int n = g_NumViews + kCameraChase;\nViewCamera c;\n");
    EXPECT_EQ(Read("pc/b.h"), "#pragma once\n\n#include \"race/cameras.h\"\n\nint k = CAMERA_COUNT;\n");
    // An empty second check shows the inserted lines satisfy the checker.
    EXPECT_TRUE(symbol_include_check::CheckTree(root_).empty());
}

}  // namespace
