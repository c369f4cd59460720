/*
 * Maps each sound id to its wave file and a loop flag, with a second table below giving each id's
 * base rate in the same order. Ids 0 to 7 loop, as do the ambient and sustained effects flagged 1;
 * ids 106 to 139 never loop. Ids from kFirstPrioritySound (100) up include every announcer line
 * and the looping entries 101 and 102. Both tables are sized by kWavCount, so an entry added,
 * removed or moved in one must change at the same place in the other, or each later id gets
 * another sound's rate.
 */
#include "sound/pc_sound_internal.h"

// By sound id: ids 0-7 are the engine layers, 106-139 the numbered announcer lines.
const WavTableEntry g_WavTable[kWavCount] = {
    {"wavs/engine1.wav", 1},       // 0
    {"wavs/engine2.wav", 1},       // 1
    {"wavs/engine3.wav", 1},       // 2
    {"wavs/engine4.wav", 1},       // 3
    {"wavs/engine5.wav", 1},       // 4
    {"wavs/engine6.wav", 1},       // 5
    {"wavs/engine7.wav", 1},       // 6
    {"wavs/compeng.wav", 1},       // 7
    {"wavs/pickup.wav", 0},        // 8
    {"wavs/restart.wav", 0},       // 9
    {"wavs/mslockon.wav", 0},      // 10
    {"wavs/thunder.wav", 0},       // 11
    {"wavs/landhard.wav", 0},      // 12
    {"wavs/landsoft.wav", 0},      // 13
    {"wavs/circmovf.wav", 0},      // 14
    {"wavs/circmovb.wav", 0},      // 15
    {"wavs/circrot1.wav", 0},      // 16
    {"wavs/bridge.wav", 1},        // 17
    {"wavs/buoybell.wav", 1},      // 18
    {"wavs/seagulls.wav", 1},      // 19
    {"wavs/wind.wav", 1},          // 20
    {"wavs/count2.wav", 0},        // 21
    {"wavs/extreme.wav", 0},       // 22
    {"wavs/skidlp03.wav", 0},      // 23
    {"wavs/optsel6.wav", 0},       // 24
    {"wavs/optsel4.wav", 0},       // 25
    {"wavs/doorloop.wav", 1},      // 26
    {"wavs/dooropen.wav", 0},      // 27
    {"wavs/doorstop.wav", 0},      // 28
    {"wavs/hardnock.wav", 0},      // 29
    {"wavs/softnock.wav", 0},      // 30
    {"wavs/shldscrp.wav", 1},      // 31
    {"wavs/noprammo.wav", 0},      // 32
    {"wavs/flamloop.wav", 1},      // 33
    {"wavs/flamstop.wav", 0},      // 34
    {"wavs/flamstrt.wav", 0},      // 35
    {"wavs/smokloop.wav", 1},      // 36
    {"wavs/smokstop.wav", 0},      // 37
    {"wavs/smokstrt.wav", 0},      // 38
    {"wavs/foot1.wav", 0},         // 39
    {"wavs/girldies.wav", 0},      // 40
    {"wavs/maledies.wav", 0},      // 41
    {"wavs/girlhit2.wav", 0},      // 42
    {"wavs/malehit1.wav", 0},      // 43
    {"wavs/girljump.wav", 0},      // 44
    {"wavs/malejump.wav", 0},      // 45
    {"wavs/girlland.wav", 0},      // 46
    {"wavs/maleland.wav", 0},      // 47
    {"wavs/girlnitr.wav", 0},      // 48
    {"wavs/malenitr.wav", 0},      // 49
    {"wavs/speedoff.wav", 0},      // 50
    {"wavs/mort02.wav", 0},        // 51
    {"wavs/mort01.wav", 0},        // 52
    {"wavs/pminebnc.wav", 0},      // 53
    {"wavs/pflare03.wav", 0},      // 54
    {"wavs/gnlaser1.wav", 0},      // 55
    {"wavs/gnlaser2.wav", 0},      // 56
    {"wavs/gnlaser3.wav", 0},      // 57
    {"wavs/laserimp.wav", 0},      // 58
    {"wavs/laser2.wav", 0},        // 59
    {"wavs/lampswch.wav", 0},      // 60
    {"wavs/misfire1.wav", 0},      // 61
    {"wavs/misltrv2.wav", 1},      // 62
    {"wavs/exp1.wav", 0},          // 63
    {"wavs/exp2.wav", 0},          // 64
    {"wavs/exp3.wav", 0},          // 65
    {"wavs/activate.wav", 0},      // 66
    {"wavs/deactive.wav", 0},      // 67
    {"wavs/genfield.wav", 1},      // 68
    {"wavs/invison.wav", 0},       // 69
    {"wavs/invisoff.wav", 0},      // 70
    {"wavs/invulner.wav", 1},      // 71
    {"wavs/ionsidec.wav", 1},      // 72
    {"wavs/magmine.wav", 1},       // 73
    {"wavs/mboltpup.wav", 1},      // 74
    {"wavs/veskoufo.wav", 1},      // 75
    {"wavs/recharg2.wav", 1},      // 76
    {"wavs/soundb5.wav", 0},       // 77
    {"wavs/statpls1.wav", 1},      // 78
    {"wavs/wwarpact.wav", 1},      // 79
    {"wavs/wallywrp.wav", 0},      // 80
    {"wavs/whirr03.wav", 0},       // 81
    {"wavs/whirr04.wav", 0},       // 82
    {"wavs/whirr05.wav", 0},       // 83
    {"wavs/whirr06.wav", 0},       // 84
    {"wavs/whirr08.wav", 0},       // 85
    {"wavs/crickets.wav", 1},      // 86
    {"wavs/indshum.wav", 1},       // 87
    {"wavs/junghigh.wav", 1},      // 88
    {"wavs/junglow.wav", 1},       // 89
    {"wavs/steam.wav", 1},         // 90
    {"wavs/torchbrn.wav", 1},      // 91
    {"wavs/turbines.wav", 1},      // 92
    {"wavs/viscous.wav", 1},       // 93
    {"wavs/waterpmp.wav", 1},      // 94
    {"wavs/waterun.wav", 1},       // 95
    {"wavs/waterush.wav", 1},      // 96
    {"wavs/waves.wav", 1},         // 97
    {"wavs/creatur2.wav", 0},      // 98
    {"wavs/hlvrumb.wav", 1},       // 99
    {"wavs/hlvlett.wav", 0},       // 100
    {"wavs/gridamb4.wav", 1},      // 101
    {"wavs/veskoamb.wav", 1},      // 102
    {"wavs/gridvox1.wav", 0},      // 103
    {"wavs/gridvox2.wav", 0},      // 104
    {"wavs/underlin.wav", 0},      // 105
    {"wavs/quarnelv_001.wav", 0},  // 106
    {"wavs/quarnelv_002.wav", 0},  // 107
    {"wavs/quarnelv_003.wav", 0},  // 108
    {"wavs/quarnelv_004.wav", 0},  // 109
    {"wavs/quarnelv_026.wav", 0},  // 110
    {"wavs/quarnelv_027.wav", 0},  // 111
    {"wavs/quarnelv_028.wav", 0},  // 112
    {"wavs/quarnelv_030.wav", 0},  // 113
    {"wavs/quarnelv_031.wav", 0},  // 114
    {"wavs/quarnelv_032.wav", 0},  // 115
    {"wavs/quarnelv_033.wav", 0},  // 116
    {"wavs/quarnelv_034.wav", 0},  // 117
    {"wavs/quarnelv_036.wav", 0},  // 118
    {"wavs/quarnelv_037.wav", 0},  // 119
    {"wavs/quarnelv_038.wav", 0},  // 120
    {"wavs/quarnelv_039.wav", 0},  // 121
    {"wavs/quarnelv_040.wav", 0},  // 122
    {"wavs/quarnelv_041.wav", 0},  // 123
    {"wavs/quarnelv_042.wav", 0},  // 124
    {"wavs/quarnelv_043.wav", 0},  // 125
    {"wavs/quarnelv_044.wav", 0},  // 126
    {"wavs/quarnelv_045.wav", 0},  // 127
    {"wavs/quarnelv_046.wav", 0},  // 128
    {"wavs/quarnelv_047.wav", 0},  // 129
    {"wavs/quarnelv_048.wav", 0},  // 130
    {"wavs/quarnelv_049.wav", 0},  // 131
    {"wavs/quarnelv_050.wav", 0},  // 132
    {"wavs/quarnelv_051.wav", 0},  // 133
    {"wavs/quarnelv_055.wav", 0},  // 134
    {"wavs/quarnelv_056.wav", 0},  // 135
    {"wavs/quarnelv_058.wav", 0},  // 136
    {"wavs/quarnelv_059.wav", 0},  // 137
    {"wavs/quarnelv_060.wav", 0},  // 138
    {"wavs/quarnelv_061.wav", 0},  // 139
};

// Base rates by sound id, fourteen to a row, so id n sits at row n / 14, column n % 14. Example:
// id 19 is row 1, column 5, which holds 6000; id 11 is row 0, column 11, which holds 11025. pitch
// multiplies this rate, so pitch 2.0 on id 11 asks for 22050.
const int32_t g_WavBaseRate[kWavCount] = {
    22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 11025, 22050, 22050,
    22050, 22050, 22050, 5564,  11025, 6000,  5564,  16000, 22050, 11025, 22050, 22050, 11025, 11025,
    11025, 22050, 22050, 22050, 22050, 16000, 16000, 16000, 16000, 16000, 16000, 6000,  6000,  6000,
    6000,  6000,  6000,  6000,  6000,  6000,  6000,  6000,  16000, 16000, 16000, 11025, 16000, 16000,
    16000, 16000, 11025, 16000, 22050, 11025, 16000, 16000, 16000, 16000, 16000, 16000, 11025, 16000,
    16000, 16000, 22050, 16000, 16000, 11025, 16000, 22050, 16000, 16000, 16000, 16000, 16000, 16000,
    16000, 16000, 8000,  6000,  8000,  8000,  6000,  6000,  6000,  6000,  6000,  8000,  8000,  5564,
    11025, 22050, 11025, 22050, 22050, 6000,  6000,  22050, 22050, 22050, 22050, 22050, 22050, 22050,
    22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050,
    22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050,
};
