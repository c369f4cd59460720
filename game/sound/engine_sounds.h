// The bikes' engine sounds.
#pragma once

// Once per rendered race frame.
void UpdateEngineSounds();
