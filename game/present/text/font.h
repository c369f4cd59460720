// The font bank.
#pragma once

// Loads the font bank; called once by the game manager at start.
void LoadFont();
