/*
 * Runs the front end's backdrop scene through one keyframe player instance kept in the handle
 * heap, beside the animation data SceneLoadAnimation unpacks there. Update and Draw have an effect
 * only after a successful load, since both fetch the instance and return when there is none.
 * Release frees both handles and also runs at the start of every load, so a reload first gives
 * back the previous scene's channels and memory.
 */
#include "world/scenes/front_end_scene.h"

#include <algorithm>
#include <iterator>

#include "console/debug_print.h"
#include "data/handle_heap.h"
#include "present/characters/character_models.h"
#include "present/characters/skeletal_animation.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "world/scenes/animated_scenes.h"
#include "world/scenes/keyframe_player.h"

namespace {

// A value of 0 means nothing is held; the instance is fetched through HandleToPointer on each use
// rather than kept as a pointer.
uint16_t g_instanceHandle = 0;
uint16_t g_dataHandle = 0;
uint32_t g_updates = 0;

}  // namespace

void FrontEndSceneSetUp()
{
    SceneSetup(kSceneFrontEnd);
    LoadAnimationBank();
    // All slots but bike 0 start null and unprepared, so after set-up only bike 0 has a model and
    // a rider ready.
    std::fill(std::begin(g_FrontEndBikeModels), std::end(g_FrontEndBikeModels), nullptr);
    std::fill(std::begin(g_FrontEndRiderReady), std::end(g_FrontEndRiderReady), 0);
    g_FrontEndBikeModels[0] = GetBikeModel(0);
    CharacterModelNoOp(0);
    g_FrontEndRiderReady[0] = 1;
}

AnimInstance* FrontEndSceneInstance()
{
    return g_instanceHandle ? static_cast<AnimInstance*>(HandleToPointer(g_instanceHandle)) : nullptr;
}

bool FrontEndSceneLoad(uint32_t entry)
{
    FrontEndSceneRelease();
    g_instanceHandle = HandleAlloc(sizeof(AnimInstance));
    if (!g_instanceHandle) {
        DebugPrintf("front-end scene: no room for its player\n");
        return false;
    }
    AnimInstance* instance = FrontEndSceneInstance();
    AnimInit(instance);
    g_dataHandle = SceneLoadAnimation(entry, instance);
    // Restarting the count makes the frame counter move on the second update after each load.
    g_updates = 0;
    if (!g_dataHandle) {
        // Freeing the instance as well makes FrontEndSceneInstance return null, so the scene
        // neither moves nor draws.
        HandleFree(g_instanceHandle);
        g_instanceHandle = 0;
        return false;
    }
    return true;
}

void FrontEndSceneUpdate()
{
    AnimInstance* instance = FrontEndSceneInstance();
    if (!instance)
        return;
    // The last key shows for one frame before the scene starts again.
    if (instance->key + 1 >= instance->keyCount)
        AnimSeek(instance, 0, 1);
    else
        AnimAdvance(instance, 1.0f);
    // The counter moves on calls 2, 4, 6 and so on.
    if (++g_updates % 2 == 0)
        ++g_FrameCounter;
}

void FrontEndSceneDraw()
{
    if (AnimInstance* instance = FrontEndSceneInstance())
        AnimEvaluate(instance);
}

void FrontEndSceneRelease()
{
    if (AnimInstance* instance = FrontEndSceneInstance()) {
        // The channels' scene objects go back through the release hook before the instance's
        // memory is freed.
        AnimRelease(instance);
        HandleFree(g_instanceHandle);
    }
    if (g_dataHandle)
        HandleFree(g_dataHandle);
    g_instanceHandle = g_dataHandle = 0;
}
