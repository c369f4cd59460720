// Blasts.
#pragma once

struct BikeRecord;

// The explosion of a knocked-out bike: placement is the position followed by
// the negated up vector.
void CreateLargeBlast(BikeRecord* bike, const float placement[6], const float motion[3], const float up[3]);
