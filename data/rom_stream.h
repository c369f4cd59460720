// The double-buffered stream through which the decoders read packed data.
//
// Packed data is fetched in chunks of at most 1 KB, the console's transfer
// size, into two static buffers: while the decoder reads one, the next chunk
// is already on its way into the other. The buffers are shared, so only one
// stream is read at a time (the one-shot decoders and the streaming LZHUF
// decoder never overlap).
//
// A stream reads either the data image (by console address) or a buffer of
// the host; either way it stops at the end of its input: once the last byte
// has been read, RomStreamByte reports the end instead of reading further.
#pragma once

#include <cstdint>

inline constexpr uint32_t kRomStreamChunk = 1024;
// Lengths that never run out: the stream then ends only with its input.
inline constexpr uint32_t kRomStreamUnlimited = 0x7FFFFFFF;
inline constexpr uint32_t kRomStreamUnlimitedAll = 0xFFFFFFFF;

struct RomStream {
    uint32_t position;    // image address, or buffer offset, of the next chunk
    uint32_t remaining;   // bytes not yet requested
    uint32_t buffer;      // index of the buffer being read (0 or 1)
    uint32_t readPos;     // read position in it
    uint32_t valid;       // bytes valid in it
    uint32_t inFlight;    // bytes on their way into the other buffer
    const uint8_t* host;  // the host buffer read instead of the image, or null
    uint32_t hostSize;
};

// Opens a stream over `length` bytes of the data image at romAddress and
// starts the first transfer. A stream that starts inside a loaded file ends
// at that file's end whatever its length.
void RomStreamOpen(RomStream* stream, uint32_t romAddress, uint32_t length);

// Opens a stream over a host buffer of `size` bytes.
void RomStreamOpenBuffer(RomStream* stream, const void* data, uint32_t size);

// Requests the next chunk into the buffer not being read.
void RomStreamStartDma(RomStream* stream);

// Switches to the chunk in flight, if any, and requests the one after it.
void RomStreamNext(RomStream* stream);

// Waits until every transfer of the stream has completed.
void RomStreamWait();

// The next byte of the stream, or -1 when its input has ended.
int RomStreamByte(RomStream* stream);
