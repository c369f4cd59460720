// The console's operating-system services, provided on the PC under their
// console names. Threads are Tasker tasks; queues are rings whose waits yield
// to the Tasker; the retrace event comes from RetraceTask; cartridge DMA is a
// copy out of the data image; the rest do nothing or report a fixed result,
// because the PC layer does that work elsewhere (video in the window object,
// pads in the PC input, saving in the save file).
#pragma once

#include <cstdint>

#include "console/os/os_types.h"

struct TaskRecord;

// Threads.
void OSCreateThread(OSThreadRecord* thread, int32_t id, OSThreadEntry entry, void* arg, void* stack,
                    int32_t priority);
void OSDestroyThread(OSThreadRecord* thread);
void OSStartThread(OSThreadRecord* thread);
void OSSetThreadPri(OSThreadRecord* thread, int32_t priority);

// Message queues.
void OSCreateMesgQueue(OSMesgQueue* queue, OSMesg* messages, int32_t count);
int32_t OSSendMesg(OSMesgQueue* queue, OSMesg message, int32_t flag);
int32_t OSRecvMesg(OSMesgQueue* queue, OSMesg* message, int32_t flag);
// Counts every message sent or received: the main loop sees from it whether
// a pass moved any thread on.
extern uint32_t g_MesgTraffic;

// Retrace: owed units of 30 ms of render time; each unit becomes two retrace
// messages on the main queue.
extern float g_RetraceTicks;
inline constexpr int32_t kRetraceMessageType = 2;
void RetraceTask(TaskRecord* self);

// Cartridge reads out of the data image. The device address is a console
// address in the image window.
int32_t OSPiStartDma(OSIoMesg* io, int32_t priority, int32_t direction, uint32_t deviceAddress, void* ram,
                     uint32_t length, OSMesgQueue* queue);
uint32_t OSVirtualToPhysical(const void* address);
void* OSPhysicalToVirtual(uint32_t address);

// Time: every call advances the clock by exactly 1000 counts.
OSTime OSGetTime();
void OSSetTime(OSTime time);

uint32_t OSSpTaskYielded(OSTask* task);

// Services that return at once.
void OSInvalDCache(void* address, int32_t length);
void OSWritebackDCache(void* address, int32_t length);
void OSWritebackDCacheAll();
void OSInvalICache(void* address, int32_t length);
void OSInitialize();
void OSCreatePiManager(int32_t priority, OSMesgQueue* queue, OSMesg* messages, int32_t count);
void OSSetEventMesg(uint32_t event, OSMesgQueue* queue, OSMesg message);
void OSViSetMode(OSViMode* mode);
void OSViSetEvent(OSMesgQueue* queue, OSMesg message, uint32_t retraceCount);
void OSViSetSpecialFeatures(uint32_t features);
void OSViSwapBuffer(void* frameBuffer);
void OSViBlack(uint8_t on);
void OSSpTaskLoad(OSTask* task);
void OSSpTaskStartGo(OSTask* task);
void OSSpTaskYield();
void OSContGetReadData(OSContPadRead* pads);
void OSContGetQuery(OSContStatus* status);
void AudioListUnlink(void* element);
void AudioListLink(void* element, void* after);

// Controller pak and rumble: the pak reports success on calls that move no
// data, and "no pak" or an error everywhere else, which sends saving to the
// save file.
int32_t OSPfsAllocateFile(OSPfs* pak, uint16_t companyCode, uint32_t gameCode, const uint8_t* gameName,
                          const uint8_t* extension, int32_t length, int32_t* fileNumber);
int32_t OSPfsFileState(OSPfs* pak, int32_t fileNumber, void* state);
int32_t OSPfsFreeBlocks(OSPfs* pak, int32_t* freeBytes);
int32_t OSPfsInitPak(OSMesgQueue* queue, OSPfs* pak, int32_t channel);
int32_t OSPfsReadWriteFile(OSPfs* pak, int32_t fileNumber, uint8_t flag, int32_t offset, int32_t length,
                           uint8_t* buffer);
int32_t OSPfsRepairId(OSPfs* pak);
int32_t OSContInit(OSMesgQueue* queue, uint8_t* pattern, OSContStatus* status);
int32_t OSPfsNumFiles(OSPfs* pak, int32_t* maxFiles, int32_t* filesUsed);
int32_t OSPfsFindFile(OSPfs* pak, uint16_t companyCode, uint32_t gameCode, const uint8_t* gameName,
                      const uint8_t* extension, int32_t* fileNumber);
int32_t OSPfsDeleteFile(OSPfs* pak, uint16_t companyCode, uint32_t gameCode, const uint8_t* gameName,
                        const uint8_t* extension);
int32_t OSPfsIsPlug(OSMesgQueue* queue, uint8_t* pattern);
int32_t OSContStartReadData(OSMesgQueue* queue);
int32_t OSContStartQuery(OSMesgQueue* queue);
int32_t OSMotorInit(OSMesgQueue* queue, OSPfs* pak, int32_t channel);
int32_t OSMotorStart(OSPfs* pak);
int32_t OSMotorStop(OSPfs* pak);
