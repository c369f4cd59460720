/*
 * Builds the test animation data for the scenes and the track, and the box models and textures
 * those scenes draw. PathChannel gives a channel a four-point path, one repeated aim point and
 * evenly spread keys, while StaticChannel gives it a fixed position and aim. BuildAnimData
 * serialises a list of such channels into one blob: a header, then 20-byte channel records, then
 * each channel's states, path or fixed values, and keys. PackBoxModel writes a box's display list
 * and corner vertices in PackModel's layout, and the texel and palette helpers return raw 16-bit
 * colour data.
 */
#include "tools/testdata/scene_anims.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/gbi_types.h"
#include "render/gbi_builders.h"
#include "tools/testdata/packed_file.h"
#include "tools/testdata/sprite_bank.h"
#include "tools/testdata/track_file.h"

namespace testdata {

namespace {

// Overwrites four bytes already reserved, because each record's offsets are known only once the
// part they point at is about to be appended.
void PutAt32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes a value in fixed point with 8 fraction bits, rounded: 1.5 becomes 384, and -0.5 becomes
// -128, stored as its two's-complement word.
void PutValue(std::vector<uint8_t>& out, float v)
{
    PutLe32(out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 256.0f))));
}

// Spreads key k over 0 to 65535 in equal steps, widened to 64 bits so the product cannot overflow.
// With 5 keys, key 2 gives 2 * 65535 / 4 = 32767; a lone key gets 0.
uint16_t Fraction(uint32_t k, uint32_t keyCount)
{
    return keyCount < 2 ? 0 : static_cast<uint16_t>(uint64_t{k} * 65535 / (keyCount - 1));
}

}  // namespace

std::vector<uint8_t> BuildAnimData(uint32_t keyCount, const std::vector<AnimChannelSpec>& channels)
{
    std::vector<uint8_t> out;
    // The header is 16 bytes: two zero words, the channel count and the key count. The channel
    // records follow at offset 16.
    PutLe32(out, 0);
    PutLe32(out, 0);
    PutLe32(out, static_cast<uint32_t>(channels.size()));
    PutLe32(out, keyCount);
    const size_t records = out.size();
    // Each record is 20 bytes. The type is at 0 and the segment count at 2; the offsets of the
    // states, the path or fixed values, and the keys are at 4, 8 and 12; four parameter bytes are
    // at 16. Zero fill leaves the keys offset at 0 for an unkeyed channel.
    out.resize(records + 20 * channels.size(), 0);
    for (size_t c = 0; c < channels.size(); ++c) {
        const AnimChannelSpec& ch = channels[c];
        const size_t at = records + 20 * c;
        const bool keyed = !ch.segments.empty();
        const uint16_t segments = keyed ? static_cast<uint16_t>(std::max<size_t>(ch.segments.size(), 2)) : 0;
        out[at] = static_cast<uint8_t>(ch.type);
        out[at + 1] = static_cast<uint8_t>(ch.type >> 8);
        out[at + 2] = static_cast<uint8_t>(segments);
        out[at + 3] = static_cast<uint8_t>(segments >> 8);
        std::memcpy(&out[at + 16], ch.params.data(), 4);
        // Offsets are absolute from the start of the blob, each taken from the size just before
        // its part is appended.
        PutAt32(out, at + 4, static_cast<uint32_t>(out.size()));
        for (const AnimStateSpec& s : ch.states) {
            // Each state takes 12 bytes: six 16-bit fields in this order, with the roll stored as
            // its 16-bit pattern.
            PutLe16(out, s.cueKey);
            PutLe16(out, s.flags);
            PutLe16(out, s.value);
            PutLe16(out, s.eventId);
            PutLe16(out, s.soundCue);
            PutLe16(out, static_cast<uint16_t>(s.roll));
        }
        PutAt32(out, at + 8, static_cast<uint32_t>(out.size()));
        if (keyed) {
            // A keyed channel needs two segments at least; the second
            // repeats the last so that a count of one path still plays.
            for (uint16_t s = 0; s < segments; ++s)
                for (const AnimPoint& p : ch.segments[std::min<size_t>(s, ch.segments.size() - 1)])
                    for (float v : p)
                        PutValue(out, v);
            PutAt32(out, at + 12, static_cast<uint32_t>(out.size()));
            // Each key takes 8 bytes: segment index, blend, position time and aim time.
            for (const AnimKeySpec& k : ch.keys) {
                PutLe16(out, k.segment);
                PutLe16(out, k.blend);
                PutLe16(out, k.positionT);
                PutLe16(out, k.aimT);
            }
        } else {
            // An unkeyed channel carries its fixed position and aim at the place where a keyed
            // channel has its path.
            for (float v : ch.position)
                PutValue(out, v);
            for (float v : ch.aim)
                PutValue(out, v);
        }
    }
    return out;
}

AnimChannelSpec PathChannel(uint16_t type, const std::array<AnimPoint, 4>& path, AnimPoint aim,
                            uint32_t keyCount, AnimStateSpec from, AnimStateSpec to,
                            std::array<uint8_t, 4> params)
{
    AnimChannelSpec ch;
    ch.type = type;
    ch.params = params;
    // The segment holds the four path points, then the aim point four times, so every aim point
    // along it is the same.
    std::array<AnimPoint, 8> segment;
    for (int i = 0; i < 4; ++i) {
        segment[i] = path[i];
        segment[4 + i] = aim;
    }
    ch.segments = {segment};
    // Every key uses segment 0, with blend and position time rising together from 0 to 65535 and
    // aim time 0. With 3 keys they read 0, 32767 and 65535.
    for (uint32_t k = 0; k < keyCount; ++k)
        ch.keys.push_back({0, Fraction(k, keyCount), Fraction(k, keyCount), 0});
    ch.states = {from, to};
    return ch;
}

AnimChannelSpec StaticChannel(uint16_t type, AnimPoint position, AnimPoint aim, AnimStateSpec state,
                              std::array<uint8_t, 4> params)
{
    AnimChannelSpec ch;
    ch.type = type;
    ch.params = params;
    ch.position = position;
    ch.aim = aim;
    // A single state and no segments, so BuildAnimData writes this as an unkeyed channel.
    ch.states = {state};
    return ch;
}

std::vector<AnimChannelSpec> FrontEndSceneChannels()
{
    const uint32_t keys = kFrontEndSceneKeys;
    AnimStateSpec eye;
    eye.value = 5600;  // about 45 degrees
    eye.cueKey = 10;
    eye.soundCue = 5;
    AnimStateSpec shown;
    AnimStateSpec riding;
    riding.eventId = 1;
    AnimStateSpec waving;
    waving.eventId = 2;
    AnimStateSpec glowing;
    glowing.value = 6 * 4096;
    AnimStateSpec spinning;
    spinning.value = 4096 / 2;
    AnimStateSpec burning;
    burning.value = 2 * 4096;
    AnimStateSpec flaming;
    flaming.value = 2 * 4096;
    flaming.roll = 12 * 64;
    AnimStateSpec tintFrom, tintTo;
    tintFrom.value = 4096;
    tintTo.value = 6144;
    // Channel 73 has all four path points at the origin, so over the keys only its state value
    // moves, from 4096 to 6144.
    return {
        PathChannel(1, {{{-500, -1100, 300}, {-200, -1200, 250}, {200, -1200, 250}, {500, -1100, 300}}},
                    {0, 1, 0}, keys, eye, eye, {20, 24, 60, 255}),
        StaticChannel(2, {0, 0, 150}, {0, 1, 0}, shown),
        StaticChannel(3, {0, 0, 0}, {0, 1, 0}, shown, {90, 90, 110, 0}),
        StaticChannel(4, {0, 0, 0}, {-0.5f, 0.7f, -0.5f}, shown, {255, 230, 190, 0}),
        // The sky behind it all and the clouds above (backdrop slot 0,
        // grid slot 0), both dimmed to keep the pages' texts clear.
        StaticChannel(11, {0, 0, 0}, {0, 1, 0}, shown, {0, 160, 0, 160}),
        PathChannel(14, {{{-300, 0, 0}, {-100, 200, 0}, {100, -200, 0}, {300, 0, 0}}}, {1, 0, 0}, keys, shown,
                    shown),
        // The scene bike's rider rides the bike's path in its riding
        // animation; two riders stand by, one at rest, one waving.
        PathChannel(24, {{{-300, 0, 0}, {-100, 200, 0}, {100, -200, 0}, {300, 0, 0}}}, {1, 0, 0}, keys,
                    riding, riding),
        StaticChannel(26, {-200, -400, 250}, {0, -1, 0}, shown),
        StaticChannel(27, {200, -400, 250}, {0, -1, 0}, waving),
        // Effect objects behind the riders: a glow, a flame and a
        // spinning disc.
        StaticChannel(67, {-350, 300, 200}, {0, -1, 0}, glowing, {255, 160, 40, 0}),
        // Flames from the scene bike's flame points.
        StaticChannel(42, {0, 0, 0}, {0, 1, 0}, flaming, {255, 160, 60, 0}),
        StaticChannel(69, {0, 300, 50}, {1, 0, 0}, burning, {255, 200, 120, 255}),
        StaticChannel(71, {350, 300, 200}, {0, -1, 0}, spinning, {80, 160, 255, 32}),
        PathChannel(73, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 1, 0}, keys, tintFrom, tintTo,
                    {40, 0, 90, 0}),
    };
}

AnimChannelSpec FrontEndTitleChannel()
{
    AnimStateSpec titleFrom, titleTo;
    titleFrom.value = titleTo.value = 6 * 4096;
    // Aimed up and rolled a quarter turn, the title faces the camera.
    titleFrom.roll = 90 * 64;
    // Over the keys the roll goes from 90 * 64 to 110 * 64 while the path lowers the title in z
    // from 420 to 300.
    titleTo.roll = 110 * 64;
    return PathChannel(55, {{{0, -300, 420}, {0, -300, 380}, {0, -300, 340}, {0, -300, 300}}}, {0, 0, 1},
                       kFrontEndSceneKeys, titleFrom, titleTo);
}

std::vector<uint8_t> BuildFrontEndSceneAnim()
{
    return BuildAnimData(kFrontEndSceneKeys, FrontEndSceneChannels());
}

std::vector<uint8_t> BuildCutSceneAnim()
{
    // Only the ship channel 37 is keyed here: it rolls from 0 to 90 * 64 over the 160 keys, and
    // its first state carries cue key 40 and sound cue 3.
    const uint32_t keys = 160;
    AnimStateSpec eye;
    eye.value = 4096;
    AnimStateSpec shown;
    AnimStateSpec shipFrom, shipTo;
    shipTo.roll = 90 * 64;
    shipFrom.cueKey = 40;
    shipFrom.soundCue = 3;
    AnimStateSpec riding;
    riding.eventId = 1;
    AnimStateSpec glow;
    // Integer arithmetic: 4096 * 3 / 2 is 6144, and 4096 * 6 / 5 below truncates to 4915.
    glow.value = 4096 * 3 / 2;
    AnimStateSpec spinning;
    spinning.value = 4096 * 6 / 5;
    spinning.roll = 160 * 64;
    return BuildAnimData(keys,
                         {
                             StaticChannel(1, {0, -1500, 200}, {0, 1, 0}, eye, {0, 0, 0, 255}),
                             StaticChannel(2, {0, 0, 100}, {0, 1, 0}, shown),
                             StaticChannel(3, {0, 0, 0}, {0, 1, 0}, shown, {100, 100, 115, 0}),
                             StaticChannel(4, {0, 0, 0}, {0.3f, 0.6f, -0.7f}, shown, {200, 190, 170, 0}),
                             PathChannel(37, {{{-900, 400, 0}, {-300, 0, 400}, {300, 0, 400}, {900, 400, 0}}},
                                         {1, 0, 0}, keys, shipFrom, shipTo),
                             StaticChannel(55, {0, -600, 350}, {0, 1, 0}, shown),
                             // The scene bike's rider, the screen picture,
                             // the glow bank and (in the second cut-scene)
                             // the spinner.
                             StaticChannel(24, {150, -900, 160}, {0, -1, 0}, riding),
                             StaticChannel(54, {-300, -200, 250}, {0, -1, 0}, shown),
                             StaticChannel(59, {350, -200, 250}, {0, -1, 0}, glow, {}),
                             StaticChannel(62, {0, 300, 100}, {0, -1, 0}, spinning, {255, 140, 40, 40}),
                         });
}

std::vector<uint8_t> BuildTrademarkSceneAnim()
{
    const uint32_t keys = kTrademarkSceneKeys;
    AnimStateSpec eye;
    eye.value = 4096;
    AnimStateSpec shown;
    // Channel 37 keeps all four path points at one place, so it only rolls, from 0 to 60 * 64 over
    // the keys.
    AnimStateSpec turnFrom, turnTo;
    turnTo.roll = 60 * 64;
    return BuildAnimData(
        keys,
        {
            PathChannel(1, {{{-600, -1600, 500}, {-200, -1500, 400}, {200, -1500, 300}, {600, -1600, 200}}},
                        {0, 1, 0}, keys, eye, eye, {0, 0, 0, 255}),
            StaticChannel(2, {0, 0, 100}, {0, 1, 0}, shown),
            StaticChannel(3, {0, 0, 0}, {0, 1, 0}, shown, {80, 80, 100, 0}),
            StaticChannel(4, {0, 0, 0}, {0.3f, 0.6f, -0.7f}, shown, {200, 200, 255, 0}),
            PathChannel(37, {{{0, 600, -200}, {0, 600, -200}, {0, 600, -200}, {0, 600, -200}}}, {1, 0, 0},
                        keys, turnFrom, turnTo),
            // The title's plate above the lines and the scene bike riding
            // past under a flare below them: the lines, drawn before the
            // scene, lie clear of both.
            StaticChannel(55, {0, -300, -330}, {0, 1, 0}, shown),
            PathChannel(13, {{{-450, -300, 500}, {-150, -300, 500}, {150, -300, 500}, {450, -300, 500}}},
                        {1, 0, 0}, keys, shown, shown),
            StaticChannel(70, {400, 800, 600}, {0, -1, 0}, shown, {255, 220, 160, 0}),
        });
}

std::vector<uint8_t> BuildOpeningSceneAnim()
{
    // Apart from the camera path, only channel 37 moves, rolling to 40 * 64 in place; the sparks
    // channel 68 stays fixed.
    const uint32_t keys = kOpeningSceneKeys;
    AnimStateSpec eye;
    eye.value = 4096;
    AnimStateSpec shown;
    AnimStateSpec turnFrom, turnTo;
    turnTo.roll = 40 * 64;
    AnimStateSpec sparks;
    sparks.value = 3 * 4096;
    return BuildAnimData(
        keys,
        {
            PathChannel(1, {{{-300, -1500, 300}, {-100, -1450, 300}, {100, -1450, 300}, {300, -1500, 300}}},
                        {0, 1, 0}, keys, eye, eye, {10, 10, 30, 255}),
            StaticChannel(2, {0, 0, 150}, {0, 1, 0}, shown),
            StaticChannel(3, {0, 0, 0}, {0, 1, 0}, shown, {60, 60, 80, 0}),
            StaticChannel(4, {0, 0, 0}, {0.3f, 0.6f, -0.7f}, shown, {255, 230, 200, 0}),
            PathChannel(37, {{{0, 500, -100}, {0, 500, -100}, {0, 500, -100}, {0, 500, -100}}}, {1, 0, 0},
                        keys, turnFrom, turnTo),
            // Sparks rising in front of the tower.
            StaticChannel(68, {0, -200, 0}, {0, 0, 1}, sparks, {255, 140, 40, 64}),
        });
}

std::vector<uint8_t> BuildMainScriptSceneAnim(uint32_t entry)
{
    const uint32_t keys = kMainScriptSceneKeys;
    AnimStateSpec eye;
    eye.value = 4096;
    AnimStateSpec shown;
    AnimStateSpec riding;
    riding.eventId = 1;
    AnimStateSpec turnFrom, turnTo;
    turnTo.roll = 120 * 64;
    AnimStateSpec sparks;
    sparks.value = 3 * 4096;
    AnimStateSpec spinning;
    spinning.value = 4096 * 3 / 2;
    // Each shot circles the tower from its own side while the scene bike and
    // its rider ride across in front of it.
    const float side = entry == kMainSceneEntries[1] ? -1.0f : 1.0f;
    // Entry 1 mirrors every x of the camera, bike and rider paths and of the light's aim. Entry 2
    // raises the camera path by 500 in thirds, so its z values are 250, about 416.7, about 633.3
    // and 800 before PutValue rounds them.
    const float rise = entry == kMainSceneEntries[2] ? 500.0f : 0.0f;
    std::vector<AnimChannelSpec> channels = {
        PathChannel(1,
                    {{{-700 * side, -1500, 250},
                      {-300 * side, -1300, 250 + rise / 3},
                      {300 * side, -1300, 300 + rise * 2 / 3},
                      {700 * side, -1500, 300 + rise}}},
                    {0, 1, 0}, keys, eye, eye, {8, 10, 24, 255}),
        StaticChannel(2, {0, 200, 100}, {0, 1, 0}, shown),
        StaticChannel(3, {0, 0, 0}, {0, 1, 0}, shown, {50, 50, 70, 0}),
        StaticChannel(4, {0, 0, 0}, {-0.4f * side, 0.6f, -0.7f}, shown, {230, 210, 180, 0}),
        PathChannel(37, {{{0, 700, -100}, {0, 700, -100}, {0, 700, -100}, {0, 700, -100}}}, {1, 0, 0}, keys,
                    turnFrom, turnTo),
        PathChannel(13,
                    {{{-700 * side, -300, 300},
                      {-250 * side, -350, 300},
                      {250 * side, -350, 300},
                      {700 * side, -300, 300}}},
                    {side, 0, 0}, keys, shown, shown),
        PathChannel(24,
                    {{{-700 * side, -300, 300},
                      {-250 * side, -350, 300},
                      {250 * side, -350, 300},
                      {700 * side, -300, 300}}},
                    {side, 0, 0}, keys, riding, riding),
    };
    // Each of the three entries adds one effect channel. Any other entry gets only the shared
    // channels, with side 1 and no rise.
    if (entry == kMainSceneEntries[0])
        channels.push_back(StaticChannel(68, {-350, 500, -100}, {0, 0, 1}, sparks, {255, 140, 40, 64}));
    if (entry == kMainSceneEntries[1])
        channels.push_back(StaticChannel(71, {350, 900, 400}, {0, -1, 0}, spinning, {80, 160, 255, 32}));
    if (entry == kMainSceneEntries[2])
        channels.push_back(StaticChannel(70, {500, 1400, 900}, {0, -1, 0}, shown, {255, 220, 160, 0}));
    return BuildAnimData(keys, channels);
}

std::vector<uint8_t> BuildClosingSceneAnim()
{
    const uint32_t keys = kClosingSceneKeys;
    AnimStateSpec eye;
    eye.value = 4096;
    AnimStateSpec shown;
    AnimStateSpec riding;
    riding.eventId = 1;
    AnimStateSpec spinning;
    spinning.value = 4096 * 3 / 2;
    spinning.roll = 160 * 64;
    AnimStateSpec turnFrom, turnTo;
    // The camera path runs from x -900 to 150 rather than evenly about 0, and the plate channel 55
    // stays in place while rolling to 30 * 64.
    turnTo.roll = 30 * 64;
    return BuildAnimData(
        keys,
        {
            PathChannel(1, {{{-900, -1300, 200}, {-500, -1200, 250}, {-100, -1100, 300}, {150, -1000, 320}}},
                        {0, 1, 0}, keys, eye, eye, {8, 10, 24, 255}),
            StaticChannel(2, {0, 0, 120}, {0, 1, 0}, shown),
            StaticChannel(3, {0, 0, 0}, {0, 1, 0}, shown, {60, 60, 80, 0}),
            StaticChannel(4, {0, 0, 0}, {0.3f, 0.6f, -0.7f}, shown, {255, 230, 190, 0}),
            // The winner's bike and rider on their stand before the plate.
            StaticChannel(13, {0, -300, 150}, {1, 0, 0}, shown),
            StaticChannel(24, {0, -300, 150}, {1, 0, 0}, riding),
            PathChannel(55, {{{0, 300, 380}, {0, 300, 380}, {0, 300, 380}, {0, 300, 380}}}, {0, 1, 0}, keys,
                        turnFrom, turnTo),
            StaticChannel(62, {0, 200, 120}, {0, -1, 0}, spinning, {255, 200, 60, 40}),
        });
}

std::vector<uint8_t> BuildTrackAnim(int track)
{
    const uint32_t keys = kTrackAnimKeys;
    // The course must have more than kTrackAnimSection sections; the index is used unchecked.
    const std::vector<TrackSectionDesc> sections = CourseSections(track);
    const auto& at = sections[kTrackAnimSection].position;
    // The trigger channel lies at 1/16 of the point, y and z exchanged.
    const AnimPoint trigger = {at[0] / 16.0f, at[2] / 16.0f, at[1] / 16.0f};
    AnimStateSpec shown;
    // Only path channel 52 uses these states: it rolls from 0 to 170 * 64 over the keys, and its
    // first state carries cue key 1 and sound cue 16.
    AnimStateSpec from, to;
    to.roll = 170 * 64;
    from.cueKey = 1;
    from.soundCue = 16;
    return BuildAnimData(
        keys, {
                  StaticChannel(12, trigger, {0, 1, 0}, shown),
                  StaticChannel(3, {0, 0, 0}, {0, 1, 0}, shown, {70, 70, 80, 0}),
                  StaticChannel(4, {0, 0, 0}, {0.4f, -0.5f, -0.75f}, shown, {255, 190, 90, 0}),
                  PathChannel(52, {{{-1400, 0, 100}, {-500, 900, 500}, {500, -900, 500}, {1400, 0, 100}}},
                              {1, 0.3f, 0}, keys, from, to),
              });
}

// The segment goes in the top byte and the offset below it. Since PackModel puts the vertices
// straight after the list, n commands place them at kModelListOffset plus n command sizes.
uint32_t ModelVerticesAt(uint32_t segment, size_t commands)
{
    return segment << 24 | static_cast<uint32_t>(kModelListOffset + commands * sizeof(GbiCommand));
}

std::vector<uint8_t> PackModel(const std::vector<GbiCommand>& list, const std::vector<Vtx>& vertices)
{
    // The bytes before kModelListOffset are zero except the first word, which holds the list's
    // offset. The commands go at kModelListOffset, and the vertices follow straight after, copied
    // in their in-memory layout.
    std::vector<uint8_t> out(kModelListOffset, 0);
    PutAt32(out, 0, kModelListOffset);
    for (const GbiCommand& c : list) {
        PutLe32(out, c.w0);
        PutLe32(out, c.w1);
    }
    const size_t vtxAt = out.size();
    out.resize(vtxAt + vertices.size() * sizeof(Vtx));
    std::memcpy(out.data() + vtxAt, vertices.data(), vertices.size() * sizeof(Vtx));
    return out;
}

namespace {

// The box's list and vertices: `setTexture` (none when its first word is 0)
// selects the texture; `corner` finishes each vertex after its position.
std::vector<uint8_t> PackBoxModel(AnimPoint half, uint32_t segment, const GbiCommand& setTexture, bool lit,
                                  const BoxCorner& corner)
{
    constexpr int kFaces = 6;
    const bool textured = setTexture.w0 != 0;
    std::vector<GbiCommand> list;
    list.push_back(dl::PipeSync());
    list.push_back(dl::PipeSync());  // the loader points the segment at the data here
    if (textured) {
        list.push_back(dl::Texture(0x8000, 0x8000));
        list.push_back(dl::SetOtherModeH(kModeTlut, kTlutNone));
        list.push_back(setTexture);
    } else {
        list.push_back(dl::NoTexture(true));
    }
    // Shaded by the lights alone: no primitive or environment colour left
    // on by what was drawn before (presets 4 and 2 switch their modes on
    // whatever their argument; only the reset preset switches them off).
    list.push_back(dl::RenderPreset(kPresetAutoReset, 1));
    // Counts the whole list in advance: the commands so far, the vertex load, six triangle pairs
    // and the closing commands (only End when textured and unlit, otherwise one more before it).
    // Untextured this gives 4 + 1 + 6 + 2 = 13; textured and lit, 6 + 1 + 6 + 2 = 15.
    const size_t commands = list.size() + 1 + kFaces + (textured && !lit ? 1 : 2);
    list.push_back(dl::Vertices(ModelVerticesAt(segment, commands), 4 * kFaces));
    // Face f uses vertices 4f to 4f+3, split into two triangles that share the diagonal from 4f to
    // 4f+2.
    for (uint32_t f = 0; f < kFaces; ++f)
        list.push_back(dl::Tri2(4 * f, 4 * f + 1, 4 * f + 2, 4 * f, 4 * f + 2, 4 * f + 3));
    if (!textured)
        list.push_back(dl::NoTexture(false));
    else if (lit)
        list.push_back(dl::SetOtherModeH(kModeTlut, kTlutRgba16));  // a scene's palette textures follow
    list.push_back(dl::End());
    std::vector<Vtx> vertices;
    // Positions are truncated towards zero as they become 16-bit values.
    ForBoxCorners({0, 0, 0}, half, [&](int axis, int sign, float su, float sv, const float p[3]) {
        Vtx vtx{};
        vtx.x = static_cast<int16_t>(p[0]);
        vtx.y = static_cast<int16_t>(p[1]);
        vtx.z = static_cast<int16_t>(p[2]);
        corner(vtx, axis, sign, su, sv);
        vertices.push_back(vtx);
    });
    return PackModel(list, vertices);
}

}  // namespace

std::vector<uint8_t> BuildBoxModel(AnimPoint half, uint32_t segment, uint32_t texture, bool lit)
{
    // A zero texture means untextured, and PackBoxModel then switches texturing off.
    const GbiCommand setTexture = texture ? dl::SetTexture(texture, 32, 32, 2, 2) : GbiCommand{};
    return PackBoxModel(
        half, segment, setTexture, lit, [&](Vtx& vtx, int axis, int sign, float su, float sv) {
            if (texture) {
                // 32 texels at the lists' texture scale of one half.
                vtx.s = static_cast<int16_t>(su > 0 ? 2047 : 0);
                vtx.t = static_cast<int16_t>(sv > 0 ? 2047 : 0);
            }
            if (texture && !lit) {
                // Textured unlit boxes bake their shading into the vertex colour: faces across z
                // get 255, across y 200 and across x 160.
                const auto shade = static_cast<uint8_t>(axis == 2 ? 255 : axis == 1 ? 200 : 160);
                vtx.rgba[0] = vtx.rgba[1] = vtx.rgba[2] = shade;
                vtx.rgba[3] = 255;
            } else {
                // Otherwise the vertex carries a normal along its face's axis, 127 or -127
                // depending on the face's side.
                vtx.normal[axis] = static_cast<int8_t>(sign * 127);
                vtx.normal[3] = -1;
            }
        });
}

std::vector<uint8_t> BuildUnlitBoxModel(AnimPoint half, uint32_t segment, const GbiCommand& setTexture,
                                        const BoxCorner& corner)
{
    // Always unlit, so the caller's corner callback supplies each vertex's colour or normal.
    return PackBoxModel(half, segment, setTexture, false, corner);
}

std::vector<uint8_t> BuildTexturedBankModel(AnimPoint half, const std::vector<uint16_t>& texels)
{
    // The texels follow the model in the bank, which segment 6 addresses.
    const size_t at = BuildBoxModel(half, kBankSegmentNumber, kBankSegmentNumber << 24, true).size();
    std::vector<uint8_t> out =
        BuildBoxModel(half, kBankSegmentNumber, kBankSegmentNumber << 24 | static_cast<uint32_t>(at), true);
    for (uint16_t texel : texels)
        PutLe16(out, texel);
    return out;
}

std::vector<uint16_t> TowerTexels()
{
    // Dark steel plates with lighter seams and rivets and an orange band.
    std::vector<uint16_t> texels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Priority runs band, then seam, then rivet, then plain. Seams lie where x or y is 0
            // or 16, and rivets where both x and y fall on 3 or 12 within a 16-texel tile. Grain
            // adds 0 to 16, in steps of 4, to each component.
            const bool seam = x % 16 == 0 || y % 16 == 0;
            const bool rivet = (x % 16 == 3 || x % 16 == 12) && (y % 16 == 3 || y % 16 == 12);
            const bool band = y >= 22 && y < 26;
            const uint32_t grain = static_cast<uint32_t>((x * 7 + y * 13) % 5) * 4;
            texels.push_back(band    ? Rgba5551(230, 120, 30)
                             : seam  ? Rgba5551(150, 160, 175)
                             : rivet ? Rgba5551(190, 190, 200)
                                     : Rgba5551(70 + grain, 78 + grain, 92 + grain));
        }
    return texels;
}

std::vector<uint16_t> TitleFrameTexels()
{
    // A deep blue plate inside a bright double border.
    std::vector<uint16_t> texels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // edge is the distance to the nearest border: rings 0 and 3 are bright and rings 1 and
            // 2 dark. Inside, the first component rises with the row, from 28 at y = 4 to 74 at y
            // = 27.
            const int edge = std::min({x, y, 31 - x, 31 - y});
            texels.push_back(edge == 0 || edge == 3 ? Rgba5551(220, 230, 255)
                             : edge < 3             ? Rgba5551(30, 40, 90)
                                                    : Rgba5551(20 + 2 * static_cast<uint32_t>(y), 40, 120));
        }
    return texels;
}

std::vector<uint8_t> BuildScreenPicture()
{
    // Four bands of colour with a bright frame: indices 1-4, 5 the frame.
    std::vector<uint8_t> out;
    // 64 by 32 indices, one byte each, row by row. A frame two texels wide takes index 5, and x /
    // 16 splits the inside into bands 1 to 4, so x = 16 falls in band 2.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            out.push_back(static_cast<uint8_t>(x < 2 || x > 61 || y < 2 || y > 29 ? 5 : 1 + x / 16));
    const uint16_t palette[6] = {0,
                                 Rgba5551(200, 40, 40),
                                 Rgba5551(40, 200, 40),
                                 Rgba5551(40, 40, 220),
                                 Rgba5551(220, 200, 40),
                                 Rgba5551(255, 255, 255)};
    // A full 256-entry palette follows the 2048 index bytes; entries 0 and 6 to 255 are zero.
    for (int i = 0; i < 256; ++i)
        PutLe16(out, i < 6 ? palette[i] : 0);
    return out;
}

std::vector<uint8_t> BuildGlowTexels()
{
    // Amber, brightest along the middle row, in bars along it.
    std::vector<uint8_t> out;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            // The level falls from 225 on rows 3 and 4 to 45 on rows 0 and 7. Columns with x % 8
            // of 6 or 7 are at half level, so row 3 at x = 6 gives 112.
            const uint32_t level =
                static_cast<uint32_t>(255 - std::abs(2 * y - 7) * 30) * (x % 8 < 6 ? 4 : 2) / 4;
            // The second and third components are 3/5 and 1/4 of the level, so 225 gives 135 and
            // 56.
            PutLe16(out, Rgba5551(level, level * 3 / 5, level / 4));
        }
    return out;
}

}  // namespace testdata
