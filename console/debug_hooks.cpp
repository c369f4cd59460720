/*
 * Both hooks have empty bodies; a call returns at once.
 */
#include "console/debug_hooks.h"

void GbiNullAddressHook()
{
}

void SceneDetachHook()
{
}
