// Track sections: the points along a track's centre line.
//
// The sections of the loaded track are one array inside the first piece's
// data block (the collision mesh's section word). The array is cut into
// section lists, each a run of sections ended by an end-of-list record
// (link 0x8000); a record whose link has bit 15 set with other bits makes a
// walk continue at link & 0x7FFF instead, which is how a list closes into a
// loop. Every section belongs to one of at most 32 groups (flag bits 11-15);
// a section whose link names another section starts a branch into that
// section's group.
//
// The array has no count of its own: the loader works out how many records
// the data block holds and every walk here stays below that number.
#pragma once

#include <cstdint>

#include "console/os/console_address.h"

struct CollisionMesh;

struct TrackSection {
    int32_t position[3];                // +0
    int16_t gravity[3];                 // +12 4096 = 1.0
    uint16_t lapPosition;               // +18 1/65536 of a lap, 0 at the start line; set at load
    uint16_t unused20;                  // +20
    uint16_t flags;                     // +22 bits 2-4 routes, 11-15 group
    uint16_t link;                      // +24
    uint8_t extent1;                    // +26 units of 16
    uint8_t extent2;                    // +27
    uint8_t fogColour[3];               // +28
    uint8_t lightColour[3];             // +31
    uint16_t fogFar;                    // +34
    uint8_t fogNear;                    // +36 units of 10
    uint8_t vertexGroupCount;           // +37 vertex groups drawn with the section
    uint16_t firstVertexGroup;          // +38
    uint16_t frameStamp;                // +40
    uint8_t environment[2];             // +42
    uint16_t variantLapPosition[3];     // +44 for route variants 0, 1, 2
    uint16_t clearance;                 // +50 set at load
    ConsolePtr<CollisionMesh> carrier;  // +52 set at load; 0 = fixed section
};
static_assert(sizeof(TrackSection) == 56);
static_assert(__builtin_offsetof(TrackSection, lapPosition) == 18);
static_assert(__builtin_offsetof(TrackSection, link) == 24);
static_assert(__builtin_offsetof(TrackSection, fogFar) == 34);
static_assert(__builtin_offsetof(TrackSection, variantLapPosition) == 44);
static_assert(__builtin_offsetof(TrackSection, carrier) == 52);

inline constexpr uint16_t kSectionEndOfList = 0x8000;
inline constexpr uint16_t kSectionJump = 0x8000;  // with other bits: continue at link & 0x7FFF
inline constexpr int kSectionGroups = 32;
// Clearance of a section that has none measured (off route, or nothing above).
inline constexpr uint16_t kNoClearance = 518;

inline int SectionGroup(const TrackSection& section)
{
    return section.flags >> 11;
}

// On the current route: flags & (g_RouteMask << 2).
bool SectionOnRoute(const TrackSection& section);

// The loaded track's sections and how many records the array may hold; null
// and 0 when no track (or no section array) is loaded.
TrackSection* TrackSections();
uint32_t TrackSectionCount();

// The section nearest (x, y, z) among those on the current route, searched
// group by group from the start of the track; -1 when there are no sections.
int32_t FindNearestSection(float x, float y, float z);
// The same, for object creators and the race start.
int32_t FindTrackSection(float x, float y, float z);

// The load-time pass over the sections of a track data block: lap positions
// for the course variant, mirroring, clearance above each section and the
// collision mesh it rides on. Does nothing when the block has no sections.
void PrepareTrackSections(CollisionMesh* block);
