/*
 * Queues glyph draws while text batching is on and replays them grouped by glyph and scale when
 * flushed. Uses live in a fixed table where index 0 ends every chain. Each entry points at its
 * latest use, and each use holds a 12-bit link to the previous use of its entry plus a 4-bit
 * colour slot. Before AllocGlyphCache runs, or once a table fills, CacheGlyphUse returns 0 and the
 * caller draws the glyph itself.
 */
#include "present/text/glyph_cache.h"

#include "data/handle_heap.h"
#include "frontend/quad_batch.h"
#include "present/text/font.h"
#include "present/text/text_state.h"

namespace {

struct GlyphCacheEntry {
    uint32_t latestUse;  // 0 = none
    uint32_t scale;
    const FontGlyph* glyph;
};

struct GlyphUse {
    // Twelve bits reach 4095, above the 1024 uses, and four bits hold the 16 colour slots.
    uint16_t link;  // bits 12-15 colour slot, bits 0-11 the previous use of the entry
    int16_t x, y;
};
static_assert(sizeof(GlyphUse) == 6);

GlyphCacheEntry* g_Entries = nullptr;
GlyphUse* g_Uses = nullptr;
uint16_t g_EntryCount = 0;
// Starts at 1 because use 0 ends every chain.
uint16_t g_UseCount = 1;
uint32_t g_Colours[kGlyphCacheColours];
uint16_t g_ColourCount = 0;
int32_t g_MemoSlot = -1;
uint32_t g_MemoColour = 0;

// The last colour found is remembered. A new colour takes the next free slot, and -1 means all 16
// slots are taken.
int32_t ColourSlot(uint32_t colour)
{
    if (g_MemoSlot >= 0 && g_MemoColour == colour)
        return g_MemoSlot;
    int32_t slot = -1;
    for (uint32_t i = 0; i < g_ColourCount && slot < 0; ++i)
        if (g_Colours[i] == colour)
            slot = static_cast<int32_t>(i);
    if (slot < 0) {
        if (g_ColourCount >= kGlyphCacheColours)
            return -1;
        slot = g_ColourCount++;
        g_Colours[slot] = colour;
    }
    g_MemoSlot = slot;
    g_MemoColour = colour;
    return slot;
}

GlyphCacheEntry* EntryFor(const FontGlyph* glyph, uint32_t scale)
{
    for (uint32_t i = 0; i < g_EntryCount; ++i)
        if (g_Entries[i].glyph == glyph && g_Entries[i].scale == scale)
            return &g_Entries[i];
    if (g_EntryCount >= kGlyphCacheEntries)
        return nullptr;
    GlyphCacheEntry* entry = &g_Entries[g_EntryCount++];
    *entry = {0, scale, glyph};
    return entry;
}

}  // namespace

void AllocGlyphCache()
{
    if (g_Entries)
        return;
    g_Uses = static_cast<GlyphUse*>(HandleHeapAllocTop(sizeof(GlyphUse) * kGlyphCacheUses));
    g_Entries =
        static_cast<GlyphCacheEntry*>(HandleHeapAllocTop(sizeof(GlyphCacheEntry) * kGlyphCacheEntries));
    if (!g_Uses || !g_Entries)
        g_Uses = nullptr, g_Entries = nullptr;  // no cache: every glyph is drawn at once
    EmptyGlyphCache();
}

void EmptyGlyphCache()
{
    g_UseCount = 1;
    g_EntryCount = 0;
    g_ColourCount = 0;
    g_MemoSlot = -1;
}

uint32_t CacheGlyphUse(const FontGlyph* glyph, uint32_t scale, int16_t x, int16_t y, uint32_t colour)
{
    if (!GlyphOnScreen(x, y))
        return 1;
    // mended: a use queued before the cache was allocated wrote through a
    // null table; without storage every glyph is drawn at once.
    if (!g_Entries || g_UseCount >= kGlyphCacheUses)
        return 0;
    const int32_t slot = ColourSlot(colour);
    if (slot < 0)
        return 0;
    GlyphCacheEntry* entry = EntryFor(glyph, scale);
    if (!entry)
        return 0;
    // Example: if use 5 arrives with colour slot 2 while the entry's latest use is 3, the link is
    // 2 << 12 | 3 = 0x2003, and the latest use becomes 5.
    g_Uses[g_UseCount] = {static_cast<uint16_t>(slot << 12 | entry->latestUse), x, y};
    entry->latestUse = g_UseCount++;
    return 1;
}

void FlushGlyphCache(GbiCommand** dl)
{
    if (!g_TextState.batching)
        return;
    for (uint32_t e = 0; e < g_EntryCount; ++e) {
        const GlyphCacheEntry& entry = g_Entries[e];
        // Following the links back to 0 visits each queued use of the entry once, newest first.
        for (uint32_t use = entry.latestUse; use != 0; use = g_Uses[use].link & 0xFFF) {
            const GlyphUse& u = g_Uses[use];
            DrawGlyph(dl, entry.glyph, entry.scale, u.x, u.y, g_Colours[u.link >> 12]);
        }
    }
    FlushQuadBatch(dl);
    EmptyGlyphCache();
}

uint32_t GlyphCacheUseCount()
{
    return g_UseCount;
}

uint32_t GlyphCacheEntryCount()
{
    return g_EntryCount;
}
