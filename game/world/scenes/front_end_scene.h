// The front end's animated backdrop scene (scene 19) as the menu screen
// uses it: set up when the front end resets its scene, loaded from a bulk
// entry when the screen opens, advanced once per front-end frame, drawn
// behind the menus and released when the screen closes. The scene loops:
// after its last key it starts again at key 0.
#pragma once

#include <cstdint>

struct AnimInstance;

// Sets scene 19 up (its banks, textures and effect objects), loads the rider
// animation bank and readies the scene bike's model and rider: bike 0.
void FrontEndSceneSetUp();
// Loads the scene's animation from bulk entry `entry` into the handle heap.
// False (with a message) when the entry is missing or not playable; the
// scene then neither moves nor draws.
bool FrontEndSceneLoad(uint32_t entry);
// One front-end frame: one key on, back to key 0 after the last; the frame
// counter the scene's effect objects catch up with moves every second call.
void FrontEndSceneUpdate();
// Appends the scene's commands at the display-list pointer, with its own
// camera, projection and render state: the caller restores its own after.
void FrontEndSceneDraw();
void FrontEndSceneRelease();
// The playing instance, or null.
AnimInstance* FrontEndSceneInstance();
