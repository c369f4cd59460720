// The track's placed lights and the grid that finds them, read from their
// own entry of the track's bank.
//
// The entry is little-endian words, table positions as byte offsets from
// the entry's start:
//   word 0       format, 0
//   word 1       cell size
//   words 2, 3   cells across (x), cells along (z)
//   words 4-6    origin x, y, z
//   word 7       cell table: across × along u32, each the number of the
//                cell's first list entry or 0xFFFFFFFF for none; 0: no grid
//   words 8, 9   list entries (8 bytes each, `LightCellEntry`) and their count
//   words 10, 11 light numbers (u16) and their count
//   words 12, 13 placed lights (20 bytes each, `PlacedLight`) and their count
#pragma once

#include <cstdint>

#include "present/lighting/object_lights.h"

// Where a track bank keeps its lights: the first entry after the object
// stream, the branch records and the animations.
inline constexpr uint32_t kTrackLightsEntry = 11;
inline constexpr uint32_t kTrackLightsHeaderBytes = 56;

// Fills `grid` from an entry of `size` bytes; false, with a debug message,
// when any table lies outside the entry, is misaligned or the grid's size
// does not fit.
bool ReadTrackLightGrid(const void* data, uint32_t size, LightGrid* grid);

// Points g_TrackLightGrid at the loaded track's grid, or at none when its
// bank has no usable light entry.
void LoadTrackLights(int32_t track);
