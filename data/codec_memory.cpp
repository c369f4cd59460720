/*
 * Sends every codec allocation through a replaceable pair of hooks, which are malloc and free
 * until replaced.
 */
#include "data/codec_memory.h"

#include <cstdlib>

namespace {

CodecMemory g_CodecMemory = {.alloc = std::malloc, .release = std::free};

}  // namespace

void* CodecAlloc(size_t size)
{
    // A zero size asks for one byte.
    return g_CodecMemory.alloc(size ? size : 1);
}

void CodecFree(void* block)
{
    // Null blocks never reach the hook.
    if (block)
        g_CodecMemory.release(block);
}

void SetCodecMemory(const CodecMemory& memory)
{
    g_CodecMemory.alloc = memory.alloc ? memory.alloc : std::malloc;
    g_CodecMemory.release = memory.release ? memory.release : std::free;
}
