// Memory of the picture loaders and the Huffman coder.
//
// They take their memory from the C heap, not from the game's arenas; the
// hook lets a test make allocations fail, and lets a later owner of their
// memory take it over.
#pragma once

#include <cstddef>

struct CodecMemory {
    void* (*alloc)(size_t size);  // null when out of memory
    void (*release)(void* block);
};

void* CodecAlloc(size_t size);
void CodecFree(void* block);

// Installs `memory`; null members bring back the C heap.
void SetCodecMemory(const CodecMemory& memory);
