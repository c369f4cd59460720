/*
 * Turns packed data into display lists the renderer can run. A bank is unpacked into a caller's
 * block. RelocateDisplayListBank then checks its whole offset table, turns each table word into an
 * absolute address, rewrites each list's second command and checks every list. If any check fails
 * it copies the original bytes back. A streamed picture is decoded from an LZHUF stream, opened
 * over ROM or a host buffer, into one block: its commands, then its vertices. DecodeStream sizes
 * and allocates that block from the header counts, and DecodeOpenStream fills it.
 */
#include "frontend/display_list_banks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/gbi_types.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/handle_heap.h"
#include "data/lzhuf.h"
#include "data/packed_directory.h"
#include "data/rom_stream.h"
#include "render/display_list_check.h"
#include "render/gbi_builders.h"

namespace {

constexpr uint32_t kBankSegment = kDisplayListBankSegment;
// Larger counts than any picture needs: a damaged header is refused before
// anything is allocated.
constexpr uint32_t kMaxPictureCommands = 16384;
constexpr uint32_t kMaxPictureVertices = 16384;

// Reads big-endian. The high byte is read in its own statement because the order of two calls
// inside one expression is unspecified, and the bytes could swap.
uint16_t Read16()
{
    const uint32_t high = LzhufStreamGetByte();
    return static_cast<uint16_t>(high << 8 | LzhufStreamGetByte());
}

// Splits a 15-bit triangle value into three 5-bit vertex indices: 0x0443 gives 1, 2 and 3.
uint32_t Tris(uint32_t v)
{
    return dl::TriangleWord((v >> 10) & 31, (v >> 5) & 31, v & 31);
}

// Decodes the open stream into buffer; 0 when the picture breaks its counts.
uint32_t DecodeOpenStream(uint32_t commands, uint32_t vertices, uint8_t* buffer)
{
    // The buffer holds commands*8 bytes of commands, then vertices*16 bytes of Vtx. Success
    // returns that whole size even when fewer are used.
    auto* list = reinterpret_cast<GbiCommand*>(buffer);
    auto* const listEnd = list + commands;
    auto* vtx = reinterpret_cast<Vtx*>(buffer + commands * 8);
    auto* const vtxEnd = vtx + vertices;
    uint32_t loaded = 0;  // vertices of the last block, which the indices name
    // A lone triangle value waiting for its partner, or -1; values are below 0x8000, so they fit.
    int32_t pending = -1;

    // mended: the header's counts were trusted, so extra blocks or triangles
    // wrote past the buffer and indices could name vertices never loaded.
    auto emit = [&](GbiCommand c) {
        if (list + 1 >= listEnd)  // one command stays for the end of list
            return false;
        *list++ = c;
        return true;
    };
    // Indices name only the latest vertex block: after a 3-vertex block, 0x0443 (1, 2, 3) fails
    // because 3 is not below 3.
    auto indicesLoaded = [&](uint32_t v) {
        return ((v >> 10) & 31) < loaded && ((v >> 5) & 31) < loaded && (v & 31) < loaded;
    };
    for (;;) {
        const uint8_t token = LzhufStreamGetByte();
        // Checked after each token byte, so a stream that runs dry is caught at the next token.
        if (LzhufStreamEnded()) {
            DebugPrintf("PICTURE ERROR: the stream ends before its end token\n");
            return 0;
        }
        if (token & 0x80) {
            // Every control token first flushes a waiting triangle as a one-triangle command, so
            // no pair spans two vertex blocks.
            if (pending >= 0 && !emit({dl::Op(G_TRI1), Tris(static_cast<uint32_t>(pending))}))
                break;
            pending = -1;
            if (token & 0x40) {
                // Only 0xC0 ends the picture; its End takes the slot emit held back, so with 4
                // commands at most 3 are emitted before it.
                if ((token & 0x3F) == 0) {
                    *list++ = dl::End();
                    return commands * 8 + vertices * 16;
                }
                // 0xC1 to 0xFF are skipped.
                continue;
            }
            // 0xA0 to 0xBF are skipped.
            if (token & 0x20)
                continue;
            // Low five bits plus one: 0x80 loads 1 vertex, 0x9F loads 32.
            const uint32_t n = (token & 0x1F) + 1u;
            // The load command takes vtx's console address before the loop below advances it.
            if (vtx + n > vtxEnd || !emit(dl::Vertices(console::ToConsole(vtx), n)))
                break;
            for (uint32_t i = 0; i < n; ++i, ++vtx) {
                // Zeroed first, so every field but the position and three colour bytes, alpha
                // included, is 0.
                std::memset(vtx, 0, sizeof(Vtx));
                vtx->x = static_cast<int16_t>(Read16());
                vtx->y = static_cast<int16_t>(Read16());
                vtx->z = static_cast<int16_t>(Read16());
                for (int c = 0; c < 3; ++c)
                    vtx->rgba[c] = LzhufStreamGetByte();
            }
            // Replaces rather than adds: later triangles index into this block alone.
            loaded = n;
            continue;
        }
        // A token below 0x80 is the high byte of a triangle value.
        const uint32_t value = static_cast<uint32_t>(token) << 8 | LzhufStreamGetByte();
        if (!indicesLoaded(value)) {
            DebugPrintf("PICTURE ERROR: a triangle names a vertex not loaded\n");
            return 0;
        }
        // The first of a pair waits; the second emits one two-triangle command.
        if (pending < 0) {
            pending = static_cast<int32_t>(value);
            continue;
        }
        if (!emit({dl::Op(G_TRI2) | Tris(static_cast<uint32_t>(pending)), Tris(value)}))
            break;
        pending = -1;
    }
    DebugPrintf("PICTURE ERROR: more than its %u commands and %u vertices\n", commands, vertices);
    return 0;
}

uint32_t DecodeStream(void* buffer, uint32_t capacity)
{
    const uint32_t commands = Read16();
    const uint32_t vertices = Read16();
    // Zero commands is refused, since End needs a slot; the caps keep size at most 16384*8 +
    // 16384*16 = 393216 bytes.
    if (LzhufStreamEnded() || commands == 0 || commands > kMaxPictureCommands ||
        vertices > kMaxPictureVertices) {
        DebugPrintf("PICTURE ERROR: bad counts (%u commands, %u vertices)\n", commands, vertices);
        return 0;
    }
    const uint32_t size = commands * 8 + vertices * 16;
    uint16_t handle = 0;
    // With no buffer, the block comes from the handle heap and the handle is returned; the caller
    // tells the two results apart by whether it passed a buffer.
    if (!buffer) {
        handle = HandleAlloc(size);
        buffer = handle ? HandleToPointer(handle) : nullptr;
        if (!buffer) {
            DebugPrintf("PICTURE ERROR: no room for %u bytes\n", size);
            return 0;
        }
    } else if (size > capacity) {
        DebugPrintf("PICTURE ERROR: %u bytes do not fit in %u\n", size, capacity);
        return 0;
    }
    const uint32_t decoded = DecodeOpenStream(commands, vertices, static_cast<uint8_t*>(buffer));
    if (!decoded) {
        // A failed decode frees its own allocation; a caller's buffer is left partly written.
        if (handle)
            HandleFree(handle);
        return 0;
    }
    return handle ? handle : decoded;
}

}  // namespace

void* AllocPackedEntryBlock(uint32_t index)
{
    const uint32_t size = PackedEntrySize(index);
    // An entry of size 0 gets no arena memory.
    return size ? ArenaAlloc(size) : nullptr;
}

bool RelocateDisplayListBank(void* bank, uint32_t size, uint32_t index)
{
    auto* bytes = static_cast<uint8_t*>(bank);
    const uint32_t base = console::ToConsole(bank);
    // mended: the table's offsets were followed unchecked; a table that runs
    // off the bank or names a list outside it is refused before any change.
    uint32_t entries = 0;
    // First pass counts entries up to the 0 word and writes nothing. Each list needs 16 bytes, two
    // commands, because the command at offset+8 is rewritten.
    for (;; ++entries) {
        // The terminating word itself must lie within size.
        if ((entries + 1) * 4 > size) {
            DebugPrintf("BANK %u ERROR: the table has no end\n", index);
            return false;
        }
        uint32_t word;
        std::memcpy(&word, bytes + entries * 4, 4);
        if (word == 0)
            break;
        const uint32_t offset = word & 0xFFFFFF;
        // offset is below 2^24, so offset + 16 cannot overflow.
        if (offset % 4 != 0 || offset + 16 > size) {
            DebugPrintf("BANK %u ERROR: list %u lies outside the bank\n", index, entries);
            return false;
        }
    }
    std::vector<uint32_t> offsets(entries);
    for (uint32_t e = 0; e < entries; ++e) {
        uint32_t word;
        std::memcpy(&word, bytes + e * 4, 4);
        offsets[e] = word & 0xFFFFFF;
        // Lists must lie past the table and its 0 word: with 3 entries the table takes 16 bytes,
        // so offsets start at 16.
        if (offsets[e] < (entries + 1) * 4) {
            DebugPrintf("BANK %u ERROR: list %u lies over the table\n", index, e);
            return false;
        }
    }
    // Two lists a word apart would each overwrite half of the other's
    // segment command.
    std::sort(offsets.begin(), offsets.end());
    for (uint32_t e = 1; e < entries; ++e) {
        // Equal offsets pass, since entries naming one list write the same bytes twice; 16 and 20
        // fail.
        if (offsets[e] != offsets[e - 1] && offsets[e] - offsets[e - 1] < 8) {
            DebugPrintf("BANK %u ERROR: lists at %u and %u overlap\n", index, offsets[e - 1], offsets[e]);
            return false;
        }
    }
    // Kept whole so that a failure in the last pass restores every byte, table included.
    const std::vector<uint8_t> original(bytes, bytes + size);
    for (uint32_t e = 0; e < entries; ++e) {
        uint32_t word;
        std::memcpy(&word, bytes + e * 4, 4);
        const uint32_t offset = word & 0xFFFFFF;
        // The word's high byte is dropped and the bank's console address added.
        const uint32_t relocated = offset + base;
        std::memcpy(bytes + e * 4, &relocated, 4);
        const GbiCommand segment = dl::Segment(kBankSegment, base);
        std::memcpy(bytes + offset + 8, &segment, 8);
    }
    // mended: the lists themselves ran unchecked, through whatever their
    // addresses named; each is checked once here, as it will run.
    const DataListBlock block{base, size, kBankSegment};
    for (uint32_t e = 0; e < entries; ++e) {
        uint32_t list;
        std::memcpy(&list, bytes + e * 4, 4);
        // Runs only after every table word and segment command is written, because CheckDataList
        // follows the relocated addresses.
        if (!CheckDataList(block, list)) {
            DebugPrintf("BANK %u ERROR: list %u reaches outside the bank\n", index, e);
            std::memcpy(bytes, original.data(), size);
            return false;
        }
    }
    return true;
}

void* LoadDisplayListBank(uint32_t index, void* buffer)
{
    const uint32_t size = PackedEntrySize(index);
    // Even an empty bank needs its 4-byte 0 word. The buffer must hold the entry's unpacked size,
    // which AllocPackedEntryBlock provides.
    if (!buffer || size < 4 || !PackedEntryUnpack(index, buffer)) {
        DebugPrintf("BANK %u ERROR: cannot be read\n", index);
        return nullptr;
    }
    return RelocateDisplayListBank(buffer, size, index) ? buffer : nullptr;
}

uint32_t LoadStreamedPicture(uint32_t dataAddress, void* buffer, uint32_t capacity)
{
    LzhufStreamOpen(dataAddress);
    const uint32_t result = DecodeStream(buffer, buffer ? capacity : 0);
    // Runs whether the decode succeeded or failed.
    RomStreamWait();
    return result;
}

uint32_t DecodeStreamedPicture(const uint8_t* src, uint32_t length, void* buffer, uint32_t capacity)
{
    LzhufStreamOpenBuffer(src, length);
    return DecodeStream(buffer, buffer ? capacity : 0);
}
