// A front-end frame for golden tests: the synthetic data set loaded, a matrix
// pool, a 320 x 240 device, and a frame list opened with a screen projection
// (y down) and the texturing state the menus draw under.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "present/frame/game_frame.h"
#include "render/display_globals.h"
#include "tests/game/present/text_fixture.h"
#include "tests/golden/golden_frame.h"
#include "tests/render/gbi_rig.h"

class FrontEndFrameTest : public TextFixture {
protected:
    void SetUp() override
    {
        rig_ = std::make_unique<gbi::Rig>(320, 240);
        TextFixture::SetUp();
        task_ = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "golden frame"));
        g_MatrixPool = static_cast<MatrixSlot*>(
            console::RamReserve(sizeof(MatrixSlot) * kMatrixPoolSlots, 16, "matrix pool"));
        g_MatrixCount = 0;
    }

    // Opens the frame; design (originX, originY) lands at the screen's top
    // left corner in clip units: (-1, 1) puts (0, 0) there, (0, 0) centres it.
    void Begin(uint16_t background, float originX, float originY)
    {
        rig_->Fill(background);
        BeginGameFrame(task_);
        projection_ = gbi::Diagonal(1.0f / 160, -1.0f / 120, 1.0f / 1024, 1);
        projection_.m[12] = originX;
        projection_.m[13] = originY;
        AppendGbi(dl::Matrix(gbi::InRam(&projection_), kMtxProjection | kMtxLoad));
        AppendGbi(dl::Matrix(gbi::InRam(&identity_), kMtxLoad));
        AppendGbi(dl::ClearGeometryMode(kGeomKeptBits));
        AppendGbi(dl::SetGeometryMode(kGeomShade | kGeomSmooth));
        AppendGbi(dl::Texture(0xFFFF, 0xFFFF));
        AppendGbi(dl::SetOtherModeH(kModeTlut, kTlutNone));
        AppendGbi(dl::RenderPreset(kPresetModulate, 0));
    }

    // Runs the list and compares the picture with the reference `name`.
    void Finish(const char* name)
    {
        AppendGbi(dl::FullSync());
        AppendGbi(dl::End());
        rig_->Run(task_->list);
        EXPECT_EQ(g_DisplayListStats.stoppedLists, 0u);
        golden::ExpectMatchesReference(golden::FromRgb565(320, 240, rig_->Pixels()), name);
    }

    std::unique_ptr<gbi::Rig> rig_;
    FrameTask* task_ = nullptr;
    Mtx projection_{};
    Mtx identity_ = gbi::Identity();
};
