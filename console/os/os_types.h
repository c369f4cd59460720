// The console operating system's records as the game declares them.
#pragma once

#include <cstdint>

// A message word: the address of a GameMessage (or any record the two sides
// agree on).
using OSMesg = void*;

// A message queue: a ring of msgCount message words holding at most
// msgCount - 1 messages. msgCount 0 means the queue is not created yet.
struct OSMesgQueue {
    void* threadQueueA;  // kept for the layout; never used
    void* threadQueueB;
    int32_t validCount;
    int32_t first;
    int32_t msgCount;
    OSMesg* msg;
};

// The first word of every message record is its type code.
struct GameMessage {
    int32_t type;
};

// Records the game hands to services that ignore them.
struct OSThreadRecord {
    uint32_t words[4];
};
struct OSIoMesg {
    uint32_t words[6];
};
struct OSViMode {
    uint32_t words[4];
};
struct OSTask {
    uint32_t words[16];
};
struct OSPfs {
    uint32_t words[16];
};
struct OSContStatus {
    uint16_t type;
    uint8_t status;
    uint8_t errno_;
};
struct OSContPadRead;  // controller data comes from the PC input instead

using OSTime = uint64_t;
using OSThreadEntry = void (*)(struct TaskRecord* self);

inline constexpr int32_t OS_MESG_NOBLOCK = 0;
inline constexpr int32_t OS_MESG_BLOCK = 1;
