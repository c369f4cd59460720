// The keyframe player's hooks replaced by recorders, so that a test sees
// the cues, the constructor calls and the channels handed to the renderer.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "world/scenes/keyframe_player.h"

struct RecordedCue {
    int32_t type;
    uint32_t cue;
    uint32_t key;
};

class AnimFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = g_AnimHooks;
        g_AnimHooks = {Create, Release, Event, Render};
        Recorder() = this;
        AnimInit(&anim_);
    }
    void TearDown() override
    {
        g_AnimHooks = saved_;
        Recorder() = nullptr;
    }

    void Bind(const std::vector<uint8_t>& data)
    {
        data_ = data;
        AnimBind(data_.data(), static_cast<uint32_t>(data_.size()), &anim_);
    }

    std::vector<RecordedCue> cues_;
    std::vector<uint32_t> creates_;  // the create flag of each constructor call
    std::vector<int32_t> drawn_;     // the types handed to the renderer, in order
    AnimInstance anim_{};
    std::vector<uint8_t> data_;

private:
    static AnimFixture*& Recorder()
    {
        static AnimFixture* current = nullptr;
        return current;
    }
    static void Create(int32_t, AnimChannel*, uint32_t create) { Recorder()->creates_.push_back(create); }
    static void Release(int32_t, AnimChannel*, uint32_t) {}
    static void Event(int32_t type, AnimChannel*, uint32_t, uint32_t cue)
    {
        if (cue)
            Recorder()->cues_.push_back({type, cue, Recorder()->anim_.key});
    }
    static void Render(AnimInstance*, AnimChannel** list, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            Recorder()->drawn_.push_back(list[i]->type);
    }

    AnimHooks saved_{};
};
