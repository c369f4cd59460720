// The name tags over the other riders of a view.
//
// Each frame the tag pass tells the view's camera which riders it can see
// (its two on-screen bytes per rider); the camera update fades the rider's
// tag alpha in while it is seen and out again after a while, and the tag is
// printed with that alpha at the rider's head, at the rider's depth, so the
// world in front of it hides it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/vector_math.h"
#include "data/view_layouts.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "present/text/text_printer.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_world.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

namespace {

constexpr int32_t kTagSize = 12;
constexpr uint32_t kTagColour = 0xFFFFFF;
// Right-aligned, wrapping: the box is the name's own width, so it sits
// centred over the rider.
constexpr int32_t kTagMode = 5;
// Glyphs and their commands a tag may take, besides the pass's own.
constexpr int kTagCommands = 48;

GbiCommand** List()
{
    return &g_DisplayListPtr;
}

// The profile name of rider i, as ASCII and as the printer's 16-bit text.
const char* RiderName(int32_t i)
{
    const ProfileRecord* profile = i >= 0 && i < kRacerSlots ? g_RacerProfiles[i] : nullptr;
    if (profile == nullptr)
        return nullptr;
    // mended: the name comes from the save file; one without its zero ends at
    // the field's end rather than running on.
    static char name[sizeof profile->name + 1];
    std::memcpy(name, profile->name, sizeof profile->name);
    name[sizeof profile->name] = '\0';
    return name;
}

int32_t NameWidth(const char* name)
{
    uint16_t wide[sizeof(ProfileRecord::name) + 1] = {};
    for (size_t k = 0; k < sizeof(ProfileRecord::name) && name[k] != '\0'; ++k)
        wide[k] = static_cast<uint8_t>(name[k]);
    return TextWidth(wide);
}

// The number a tag shows in place of the name: the rider's player number,
// counted from one as the pads are.
int32_t TagNumber(const BikeRecord& bike)
{
    return bike.playerIndex + 1;
}

void ClearSeen(ViewCamera& cam, int32_t rider)
{
    cam.markerFlagA[rider] = 0;
    cam.markerFlagB[rider] = 0;
}

}  // namespace

void DrawRiderTags(int32_t view)
{
    if (view < 0 || view >= kMaxViewLayouts)
        return;
    ViewCamera& cam = g_ViewCameras[view];
    const BikeRecord* own = cam.followedBike;
    if (g_GameMode == kGameModeChallenge || own == nullptr || !FrameListHasRoom(kTagCommands))
        return;
    BeginText(List());
    SetGlyphBatching(0);
    PrintText(List(), "/mzc", kTagMode, kTagSize, kTagColour);
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderMode(0x00504A50));
    AppendGbi(dl::SetOtherModeL(kModeDepthSource, kDepthSourcePrimitive));
    const ViewLayout& layout = g_ViewLayouts[view];
    const Mtx& projection = cam.viewProjection[g_FrameParity];
    float look[3];
    Sub3(cam.target, cam.eye, look);
    const float nearDepth = g_PlacedStartMode != 0 ? 0.999f : 0.99f;
    const float startDepth = g_PlacedStartMode != 0 ? 0.999f : 0.97f;
    // reading: the game-data setting the tags follow is the race option the
    // game-mode set-up copies into the race settings (the options page's
    // race setting, 2 unless changed, in single races, cups and versus races
    // of three or four; 1 in a placed start; 0 in the other races): any
    // setting but 0 lets a near rider start a tag, and at 2 the tag shows the
    // rider's player number instead of the name.
    const int32_t setting = g_GameData.raceOption;
    const int32_t riders = std::clamp(g_NumBikes, 0, kMaxBikes);
    for (int32_t i = 0; i < riders; ++i) {
        const BikeRecord& bike = g_Bikes[i];
        if (bike.computerDriven != 0 || i == own->playerIndex)
            continue;
        // A rider character stands taller than a rider crouched on a bike.
        const float above = bike.model != nullptr && bike.model->displayLists[0] != 0 ? 32.0f : 64.0f;
        float point[3];
        for (int k = 0; k < 3; ++k)
            point[k] = bike.position[k] + bike.up[k] * above - cam.eye[k];
        if (Dot3(point, look) < 0.0f) {
            ClearSeen(cam, i);
            continue;
        }
        float p[3];
        ProjectPoint(&projection, point, p);
        // The first byte says "seen, far off", the second "seen, near": the
        // camera starts a tag only for a rider seen near (one seen only far
        // off counts as unseen until its tag has started).
        // mended: a near rider has the second byte alone, not both: with both
        // set the camera counts the rider unseen until its tag has started,
        // so no tag ever started outside a placed start. Without the setting
        // a near rider is only seen far off.
        ClearSeen(cam, i);
        if (p[0] >= -1.0f && p[0] <= 1.0f && p[1] >= -1.0f && p[1] <= 1.0f) {
            if (p[2] < startDepth && setting != 0)
                cam.markerFlagB[i] = 1;
            else
                cam.markerFlagA[i] = p[2] < nearDepth ? 1 : 0;
        }
        const float sx = cam.mirrored != 0 ? layout.centreX - p[0] * layout.halfWidth
                                           : layout.centreX + p[0] * layout.halfWidth;
        const float sy = layout.centreY - p[1] * layout.halfHeight;
        if (sx < static_cast<float>(layout.x - 24) || sx > static_cast<float>(layout.x + layout.width + 24) ||
            sy < static_cast<float>(layout.y - 6) || sy > static_cast<float>(layout.y + layout.height + 6)) {
            ClearSeen(cam, i);
            continue;
        }
        const int32_t alpha = cam.markerFade[i] * (255 - std::clamp(bike.fadeLevel, 0, 255)) / 255;
        const char* name = RiderName(i);
        if (alpha < 1 || name == nullptr || !FrameListHasRoom(kTagCommands))
            continue;
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::SetPrimDepth(static_cast<uint32_t>(std::clamp(p[2], 0.0f, 1.0f) * 32767.0f), 0));
        const int32_t y = static_cast<int32_t>(sy) - kTagSize;
        if (setting == 2) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d", TagNumber(bike));
            const int32_t width = NameWidth(digits);
            PrintText(List(), "lrd", alpha, static_cast<int32_t>(sx) - width / 2, y, width + 1, 2 * kTagSize,
                      TagNumber(bike));
        } else {
            const int32_t width = NameWidth(name);
            PrintText(List(), "lra", alpha, static_cast<int32_t>(sx) - width / 2, y, width + 1, 2 * kTagSize,
                      name);
        }
    }
    EndText(List());
}
