// The thrown bomb: flies from where it was let go and bursts in a medium
// blast on contact or once it is far enough away.
#pragma once

struct BikeRecord;

// The object's kind is the bike's held weapon at the call.
void SpawnDelayedBlastObject(BikeRecord* bike, const float position[3]);
