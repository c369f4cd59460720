// Lens flares.
#pragma once

#include <cstdint>

struct FlareManager;
struct TrackObjectRecord;

// Creator of stream record types 6 (group flag 0) and 7 (group flag 1) -> 32;
// the stream gives no manager and slot 0.
uint32_t CreateLensFlare(TrackObjectRecord* record, uint32_t groupFlag, FlareManager* manager, int32_t slot);
// The flare manager with its spare flare slots; after the stream.
void CreateLensFlareManager();

// Loads the flare textures; at race set-up.
void LoadLensFlareTextures(int32_t unused);

// Tests the flares against the depth image (a console address) of the frame
// just displayed.
void TestLensFlareOcclusion(uint32_t depthImage);
