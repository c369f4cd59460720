// The menu ring: a page's item pictures on a flat annulus that turns to bring
// the selected item to the front, with a coin-like hub inside it that flips
// when the selection changes. Lit in software with the ring's own light list.
//
// The menu screen builds a ring when a page becomes current
// (MenuRingDefaultLayout, the page's layout message, BuildMenuRing), moves
// each player's ring once per update (RunMenuRingMotion unless the page
// animates it itself) and draws it per player (DrawMenuRing), freeing it with
// FreeMenuRing when the page goes.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "console/os/console_address.h"
#include "render/gbi_command.h"

inline constexpr int kMenuLightCapacity = 16;
inline constexpr int kMenuRingPlayers = 4;
inline constexpr uint32_t kMenuRingVertexSegment = 9;
// A picture bank's load commands name its images through this segment, as
// offsets from the bank's start.
inline constexpr uint32_t kMenuPictureSegment = 6;

// Offered to the page before the geometry is built. Every page may scale the
// two texture scales and set the two spacing words; a page may also set the
// segment counts (segmentsWanted: the cut-scene, results and name-entry
// pages; hubSegments and hubRounding: the bike selection and results pages).
// No page changes the radii or the depths. Lengths in model units.
struct MenuRingLayout {
    float texScaleOuter;  // texture scale across an item at the outer edge
    float texScaleInner;
    float texelsAbove;  // added above the picture (outer edge)
    float texelsBelow;  // added below the picture (inner edge)
    float innerRadius;
    float outerRadius;
    float hubRadius;
    float backZ;
    float frontZ;  // toward the camera
    uint32_t segmentsWanted;
    uint32_t hubSegments;  // 0 = 24
    uint32_t hubRounding;  // non-zero: hub segments rounded to a multiple of twice hubSegments
};
static_assert(sizeof(MenuRingLayout) == 48);

// One player's ring motion; angles in degrees 0..360.
struct MenuRingMotion {
    float tiltX, tiltY, angle;
    float tiltXVelocity, tiltYVelocity, angleVelocity;
    float target;
    float flipX, flipY, flipZ;
    float flipXVelocity, flipYVelocity, flipZVelocity;
};
static_assert(sizeof(MenuRingMotion) == 52);

enum MenuLightType : uint32_t {
    kMenuLightDirectional = 0,
    kMenuLightPoint = 1,
    kMenuLightSpot = 2,
    kMenuLightLine = 3,
};

struct MenuLight {
    uint32_t type;
    float position[3];
    float direction[3];
    float range;
    float cone;         // spot
    uint32_t exponent;  // number of squarings, directional
    float colour[4];    // r, g, b, a, 0..255
};

// A picture of the page's bank: its texture-load list and size.
struct MenuRingPicture {
    console::Addr loadList;  // 0: no picture
    uint32_t width, height;
};

// The geometry of one page's ring, built once per page.
struct MenuRing {
    uint16_t listHandle, vertexHandle, hubListHandle, hubVertexHandle;
    uint32_t itemCount;
    uint32_t segmentsPerItem;  // k
    uint32_t segments;         // S = k * itemCount
    uint32_t vertexCount;      // 8 S
    uint32_t hubSegments;      // H
    uint32_t hubVertexCount;   // 4 H + 4
    uint32_t pictureWidth, pictureHeight;
    GbiCommand* list;           // the ring
    GbiCommand* hubFront;       // the hub's face toward the camera
    GbiCommand* hubBack;        // the back face and the edge band
    uint32_t groupCommands;     // commands of one item's segment group
    console::Addr pictureBase;  // the picture bank, pointed at by kMenuPictureSegment; 0: none
};

// Per-draw settings offered to the page before each ring draw.
struct MenuRingSettings {
    float ringOffset[3];
    float ringRotation[3];
    float ringScale;
    float hubOffset[3];
    float hubRotation[3];
    float hubScale;
    uint32_t noHubRim;
    uint32_t lightFlag;
    float material[4];
    uint32_t translucent[2];
};
static_assert(sizeof(MenuRingSettings) == 88);

// What the page is asked during a draw: hook messages (5 to 11, 27, 28),
// whether to skip the sweep light (21) and the settings (19, arg = settings).
// Returns the page's answer.
using MenuRingHook = int32_t (*)(uint32_t message, void* arg, uint32_t player);

struct MenuRingDraw {
    uint32_t player;
    uint32_t perPlayer;
    float ringRotation[3];
    float ringZ;
    float ringScale;
    float hubRotation[3];
    float hubZ;
    float hubScale;
    float centreX, centreY;
    console::Addr projection;  // reloaded when a hook asks for it
    uint32_t tint;             // 0xAABBGGRR
    uint32_t frameCount;       // drives the sweep glint
    uint32_t attractState;
    uint32_t fade;      // F of the menu screen
    uint32_t exiting;   // the ring darkens instead of whitening
    MenuRingHook hook;  // may be null
};

// The ring angle that brings item `item` of `count` to the front; 0 when
// count is 0.
float MenuItemAngle(uint32_t item, uint32_t count);
// Segments per item for `count` items and `wanted` segments; 0 when count is 0.
uint32_t MenuRingSegmentsPerItem(uint32_t count, uint32_t wanted);

// The picture record `index` of a bank of `size` bytes; a zero picture when the
// record or what it points to lies outside the bank.
MenuRingPicture MenuRingPictureFromBank(const uint8_t* bank, uint32_t size, uint32_t index);

void MenuRingDefaultLayout(MenuRingLayout* layout, uint32_t count, uint32_t width, uint32_t height);
// Builds the geometry for `count` items whose pictures are pictures[i]
// (width and height of picture 0 shape every item). False (and an empty ring
// that draws nothing) for no items, a zero-sized picture or no memory.
bool BuildMenuRing(MenuRing* ring, const MenuRingLayout& layout, const MenuRingPicture* pictures,
                   uint32_t count);
void FreeMenuRing(MenuRing* ring);
// Points item `item`'s texture load at another picture.
void RepointMenuRingPicture(MenuRing* ring, uint32_t item, const MenuRingPicture& picture);

// Places one player's ring at the item `cursor` (at rest, no flip).
void PlaceMenuRing(MenuRingMotion* motion, uint32_t cursor, uint32_t count);

// Motion primitives.
float WrapDegrees(float value, float n);
void SpringAngle(float* velocity, float* angle, float target, int mode);
void EaseAngle(float* velocity, float* angle, float target, bool wrap);
bool SpinAngle(float* velocity, float* angle, float target, float direction);
void EaseRingAngle(MenuRingMotion* motion);
void KickMenuRing(MenuRingMotion* player0, float k);
// The tilts spring back and the ring turns toward its target.
void EaseMenuRing(MenuRingMotion* motion);
// The hub's three flips spring back to rest.
void SettleMenuHub(MenuRingMotion* motion);
// Spins the hub's flip Y toward edge-on (270 degrees turning forward, 90
// back); once there it jumps to the other side and true is returned.
bool TurnMenuHub(MenuRingMotion* motion, int turnDirection);
// The default per-update motion; may move *pointerItem to cursor when the hub
// turns edge-on.
void RunMenuRingMotion(MenuRingMotion* motion, uint32_t cursor, uint32_t* pointerItem, int turnDirection);

// The light list (emptied at the start of every DrawMenuRing).
void ClearMenuLights();
void AddMenuLight(const MenuLight* light);
// Colours `count` vertices from their base copies: positions are in ring
// units times 256, `toView` maps them (without translation) to the lights'
// space, centred on the ring.
void LightMenuVertices(Vtx* out, const Vtx* base, const float (*normals)[3], uint32_t count,
                       const Mtx& toView, const float material[4], uint32_t fade, uint32_t exiting);

// One player's ring into g_DisplayListPtr. Returns the flag light colour of
// the hub (0xRRGGBBAA), the tint the waving surface uses.
uint32_t DrawMenuRing(MenuRing* ring, const MenuRingMotion& motion, const MenuRingDraw& draw);
