// Fixed points at which the game and the renderer call out; a developer may
// set a breakpoint on them. They do nothing.
#pragma once

// Called right after a display-list command with a null address operand is
// appended.
void GbiNullAddressHook();

// Called once at the end of the scene's viewport detach.
void SceneDetachHook();
