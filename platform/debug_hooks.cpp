/*
 * Two empty hooks: calling either does nothing and returns at once.
 */
#include "platform/debug_hooks.h"

void GbiNullAddressHook()
{
}

void SceneDetachHook()
{
}
