// Hands the renderer the two frame steps that belong to the game: the save
// file's pending write and load, and the CD music step.
#pragma once

void InstallSceneServices();
