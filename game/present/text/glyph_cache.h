// The glyph cache: while batching is on, the printer queues each glyph here
// instead of drawing it, and a flush draws all uses of one glyph at one scale
// one after another, so each glyph texture is selected once per batch.
//
// Entries (one glyph at one scale, at most 64) are drawn in the order they
// were created; each keeps its latest use, and every use links back to the
// previous use of its entry, so an entry's uses are drawn from the latest
// back to the first. Colours are shared through 16 slots.
#pragma once

#include <cstdint>

#include "render/gbi_command.h"

struct FontGlyph;

inline constexpr uint32_t kGlyphCacheEntries = 64;
inline constexpr uint32_t kGlyphCacheUses = 1024;  // use 0 is never stored
inline constexpr uint32_t kGlyphCacheColours = 16;

// Takes the cache's storage for good (once, before any batched text).
void AllocGlyphCache();
// 1 when the use was queued or dropped off screen, 0 when the cache has no
// room for it (the caller then draws the glyph at once).
uint32_t CacheGlyphUse(const FontGlyph* glyph, uint32_t scale, int16_t x, int16_t y, uint32_t colour);
// Draws and empties the cache, then flushes the quad batch; nothing while
// batching is off.
void FlushGlyphCache(GbiCommand** dl);
// Empties the cache without drawing.
void EmptyGlyphCache();

// Counts of the cache, for its callers' checks.
uint32_t GlyphCacheUseCount();
uint32_t GlyphCacheEntryCount();
