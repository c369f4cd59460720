// The world object list.
#pragma once

// Updates every world object, then the special objects and the shots.
void UpdateWorldObjects();
