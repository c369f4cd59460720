// Console services whose work the PC layer does elsewhere. They keep the
// game's calls in place and answer as the game expects of a machine with no
// controller pak, no rumble pak and no signal-processor tasks.
#include "console/os/os_services.h"

namespace {

uint32_t g_spYieldedWord = 0;  // nothing writes it

}  // namespace

uint32_t OSSpTaskYielded(OSTask*)
{
    return g_spYieldedWord;
}

void OSInvalDCache(void*, int32_t)
{
}
void OSWritebackDCache(void*, int32_t)
{
}
void OSWritebackDCacheAll()
{
}
void OSInvalICache(void*, int32_t)
{
}
void OSInitialize()
{
}
void OSCreatePiManager(int32_t, OSMesgQueue*, OSMesg*, int32_t)
{
}
void OSSetEventMesg(uint32_t, OSMesgQueue*, OSMesg)
{
}
void OSViSetMode(OSViMode*)
{
}
void OSViSetSpecialFeatures(uint32_t)
{
}
void OSViSwapBuffer(void*)
{
}
void OSViBlack(uint8_t)
{
}
void OSSpTaskLoad(OSTask*)
{
}
void OSSpTaskStartGo(OSTask*)
{
}
void OSSpTaskYield()
{
}
void OSContGetReadData(OSContPadRead*)
{
}
void OSContGetQuery(OSContStatus*)
{
}
void AudioListUnlink(void*)
{
}
void AudioListLink(void*, void*)
{
}

int32_t OSPfsAllocateFile(OSPfs*, uint16_t, uint32_t, const uint8_t*, const uint8_t*, int32_t, int32_t*)
{
    return 0;
}
int32_t OSPfsFileState(OSPfs*, int32_t, void*)
{
    return 0;
}
int32_t OSPfsFreeBlocks(OSPfs*, int32_t*)
{
    return 0;
}
int32_t OSPfsInitPak(OSMesgQueue*, OSPfs*, int32_t)
{
    return 0;
}
int32_t OSPfsReadWriteFile(OSPfs*, int32_t, uint8_t, int32_t, int32_t, uint8_t*)
{
    return 0;
}

int32_t OSPfsRepairId(OSPfs*)
{
    return 1;
}
int32_t OSContInit(OSMesgQueue*, uint8_t*, OSContStatus*)
{
    return 1;
}
int32_t OSPfsNumFiles(OSPfs*, int32_t*, int32_t*)
{
    return 1;
}
int32_t OSPfsFindFile(OSPfs*, uint16_t, uint32_t, const uint8_t*, const uint8_t*, int32_t*)
{
    return 1;
}
int32_t OSPfsDeleteFile(OSPfs*, uint16_t, uint32_t, const uint8_t*, const uint8_t*)
{
    return 1;
}
int32_t OSPfsIsPlug(OSMesgQueue*, uint8_t*)
{
    return 1;
}
int32_t OSContStartReadData(OSMesgQueue*)
{
    return 1;
}
int32_t OSContStartQuery(OSMesgQueue*)
{
    return 1;
}
int32_t OSMotorInit(OSMesgQueue*, OSPfs*, int32_t)
{
    return 1;
}
int32_t OSMotorStart(OSPfs*)
{
    return 1;
}
int32_t OSMotorStop(OSPfs*)
{
    return 1;
}
