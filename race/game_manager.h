// The game manager loop: the body of the main game thread, which paces the
// race and front-end threads from the messages on the main queue.
#pragma once

// Never returns.
void GameManagerLoop();
