#include "race/cameras.h"

ViewCamera g_ViewCameras[kMaxViewCameras];
int32_t g_NumViews = 1;
int32_t g_NumCameras = 1;

// The camera modes come with the cameras.
void UpdateCamera(ViewCamera*, int32_t)
{
}

void ChooseCameraEvent()
{
}

void EndObjectCameraEvent(SpecialObject*)
{
}
