// What the world object, special-object and track object tests share: a
// fresh arena, an empty world object list, cameras and recording neighbours.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/arena.h"
#include "data/resource_bank.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/track_objects.h"
#include "race/world_object_services.h"
#include "race/world_objects.h"
#include "tests/game/race/race_globals.h"

namespace world_object_test {

inline std::vector<std::string> g_calls;

inline void Note(const std::string& call)
{
    g_calls.push_back(call);
}

// Every neighbour records its call; no record type has a creator.
inline WorldObjectServices RecordingServices()
{
    WorldObjectServices s{};
    s.createVertexGridObject = [] {
        Note("grid");
        return 0;
    };
    s.createPickupManager = [] { Note("pickups"); };
    s.createWindObject = [] { Note("wind"); };
    s.createLensFlareManager = [] { Note("flares"); };
    s.resetShots = [] { Note("reset shots"); };
    s.preloadResourceList = [](int32_t list) {
        Note("preload " + std::to_string(list));
        return 0;
    };
    s.updateShots = [] { Note("update shots"); };
    s.drawShots = [](ViewCamera* camera, uint32_t) {
        Note("draw shots " + std::to_string(camera - g_ViewCameras));
    };
    s.endObjectCameraEvent = [](SpecialObject* object) {
        Note("end event " + std::to_string(object - g_SpecialObjectPool));
    };
    s.soundStop = [](uint32_t sound) { Note("stop " + std::to_string(sound)); };
    return s;
}

// Puts an unpacked bank straight into its slot, as the bank loading would.
inline void InstallBank(int slot, const std::vector<uint8_t>& bank)
{
    auto* copy = static_cast<uint8_t*>(ArenaAlloc(static_cast<uint32_t>(bank.size())));
    if (!bank.empty())
        std::memcpy(copy, bank.data(), bank.size());
    g_ResourceBanks[slot] = console::ToConsole(copy);
    g_ResourceBankSizes[slot] = static_cast<uint32_t>(bank.size());
}

class WorldObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitArenas();
        ResetRaceGlobals();
        g_WorldObjectServices = RecordingServices();
        g_TrackNumber = 0;  // no bank loaded: the load makes the dummy head alone
        LoadTrackObjects();
        g_NumCameras = 2;
        for (ViewCamera& camera : g_ViewCameras) {
            camera = ViewCamera{};
            camera.forward[2] = 1.0f;  // looking along +z from the origin
            camera.farDistance = 1000;
            camera.rangeScale = 1.0f;
        }
        g_calls.clear();
    }
};

}  // namespace world_object_test
