// The track's animated objects.
#pragma once

// Advances them; once per rendered race frame.
void TrackAnimsUpdate();
