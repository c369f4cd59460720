#include "data/rom_stream.h"

#include "data/rom_image.h"
#include "data/rom_read.h"

#include <cstring>

namespace {

uint8_t g_RomStreamBuffers[2][kRomStreamChunk];
uint32_t g_RomTransfersOutstanding;

bool Unlimited(uint32_t length)
{
    return length == kRomStreamUnlimited || length == kRomStreamUnlimitedAll;
}

// Copies from the stream's input; returns the bytes copied, fewer at its end.
uint32_t StreamFetch(const RomStream* stream, uint8_t* dst, uint32_t length)
{
    if (!stream->host)
        return RomRead(stream->position, dst, length);
    if (stream->position >= stream->hostSize)
        return 0;
    uint32_t avail = stream->hostSize - stream->position;
    uint32_t n = length < avail ? length : avail;
    std::memcpy(dst, stream->host + stream->position, n);
    return n;
}

void StreamReset(RomStream* stream, uint32_t position, uint32_t length)
{
    stream->position = position;
    stream->remaining = length;
    stream->buffer = 0;
    stream->readPos = 0;
    stream->valid = 0;
    stream->inFlight = 0;
    g_RomTransfersOutstanding = 0;
}

}  // namespace

void RomStreamOpen(RomStream* stream, uint32_t romAddress, uint32_t length)
{
    stream->host = nullptr;
    stream->hostSize = 0;
    // mended: a stream over a file of the image ends with that file, so a
    // damaged or cut packed file is never filled up from the files after it.
    uint32_t inFile = RomFileBytesFrom(romAddress);
    if (inFile != kNotInAFile && (Unlimited(length) || length > inFile))
        length = inFile;
    StreamReset(stream, romAddress, length);
    RomStreamStartDma(stream);
}

void RomStreamOpenBuffer(RomStream* stream, const void* data, uint32_t size)
{
    static const uint8_t kNothing = 0;
    stream->host = data ? static_cast<const uint8_t*>(data) : &kNothing;
    stream->hostSize = data ? size : 0;
    StreamReset(stream, 0, size);
    RomStreamStartDma(stream);
}

void RomStreamStartDma(RomStream* stream)
{
    uint32_t n = stream->remaining < kRomStreamChunk ? stream->remaining : kRomStreamChunk;
    stream->inFlight = 0;
    if (n == 0)
        return;
    // The console moves whole 8-byte units; the bytes past n are never read.
    uint32_t transfer = (n + 7) & ~7u;
    // mended: the transfer stops at the end of the input, so an unlimited
    // stream near the end of the image never reads past the image.
    uint32_t got = StreamFetch(stream, g_RomStreamBuffers[stream->buffer ^ 1], transfer);
    if (got < n)
        n = got;
    if (n == 0)
        return;
    stream->position += n;
    if (!Unlimited(stream->remaining))
        stream->remaining -= n;
    stream->inFlight = n;
}

void RomStreamNext(RomStream* stream)
{
    if (stream->inFlight == 0)
        return;
    stream->buffer ^= 1;
    stream->readPos = 0;
    stream->valid = stream->inFlight;
    RomStreamStartDma(stream);
}

void RomStreamWait()
{
    // A transfer here is a copy that is complete when it returns, so none is
    // ever outstanding and no completion message is ever waited for.
    g_RomTransfersOutstanding = 0;
}

int RomStreamByte(RomStream* stream)
{
    if (stream->readPos >= stream->valid) {
        RomStreamNext(stream);
        // mended: a stream read past its last chunk reports the end instead
        // of reading on through its buffer.
        if (stream->readPos >= stream->valid)
            return -1;
    }
    return g_RomStreamBuffers[stream->buffer][stream->readPos++];
}
