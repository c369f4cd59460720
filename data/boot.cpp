#include "data/boot.h"

OSMesgQueue g_MainMesgQueue;
