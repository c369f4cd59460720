// Track geometry: an arbitrary track file must load or be refused without
// reading or writing outside the image and the arena, and a refused load
// must give the arena back and leave no track.
//
// A track that loads is then relit by a light at its first section, seen
// from the section bits 5-7 of the flags name, so that the relighting walks
// go over the file's sections, colour entries and vertex groups; an object
// there is lit (through the light tree when the file has one) and the moving
// pieces are stepped.
//
// Input: flags (bit 0: mirrored, bits 1-2: route, bit 3: two views, bit 4:
// the debug texture cheat, bits 5-7: the camera's section), then the file.
#include "data/arena.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "present/lighting/dynamic_lights.h"
#include "present/lighting/object_lights.h"
#include "present/lighting/track_relight.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/track_geometry.h"
#include "race/track_section.h"
#include "tools/fuzz/fuzz_input.h"
#include "world/objects/transform_scripts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    uint8_t flags = in.U8();
    uint8_t cameraSection = flags >> 5;
    InitArenas();
    g_MirrorTrack = flags & 1;
    g_RouteMask = 1u << ((flags >> 1) & 3) % 3;
    g_NumViews = (flags & 8) ? 2 : 1;
    g_RaceCheatFlags = (flags & 16) ? 2 : 0;

    fuzz::Image image(in.Rest(), in.RestSize());
    g_TrackFiles[0] = in.RestSize() ? image.Address() : 0;
    console::Addr before = g_ArenaPtr;
    bool loaded = LoadTrackGeometry(0);
    if (loaded != (g_Track != nullptr) || (!loaded && g_ArenaPtr != before))
        fuzz::Finding();
    if (loaded && TrackSections() != nullptr) {
        ViewCamera& cam = g_ViewCameras[0];
        cam = ViewCamera{};
        cam.farDistance = 6000;
        cam.tracker.node[0] = cameraSection;
        const TrackSection& first = TrackSections()[0];
        for (int k = 0; k < 3; ++k)
            cam.eye[k] = static_cast<float>(first.position[k]);
        cam.target[2] = cam.eye[2] + 100.0f;
        DynamicLight light{};
        light.colour[0] = 255;
        light.limit = 4.0e6f;
        for (int k = 0; k < 3; ++k)
            light.position[k] = cam.eye[k];
        g_DynamicLights = &light;
        g_NumCameras = 1;
        RelightTrackForViews();
        ObjectLights lit{};
        ++g_FrameCounter;
        ComputeObjectLights(&lit, cam.eye[0], cam.eye[1] + 100.0f, cam.eye[2]);
        UpdateScriptModels(90, 89);
        g_DynamicLights = nullptr;
        g_ActiveViewLights = nullptr;
    }
    return 0;
}
