#include "tools/testdata/game_texts.h"

#include <string>

namespace testdata {
namespace {

constexpr uint32_t kTrackNameIds[19] = {241, 245, 269, 273, 277, 281, 253, 257, 261, 265,
                                        285, 289, 249, 2,   3,   4,   5,   6,   7};

// The track and course pages print a name as the floating label at the top
// right and a course on the hub, both at size 16: the label starts about 60
// pixels from the screen's right edge, so each word of a name has a line of
// its own (the label lifts its box for them), and a course name fits the hub
// in eight.
const char16_t* const kTrackNames[19] = {
    u"Aqua\nFalls", u"Aqua\nDeep",   u"Farron\nRidge", u"Farron\nPeak",  u"Forge\nWorks",
    u"Forge\nCore", u"Canous\nCôte", u"Canous\nReef",  u"Earth\nCanyon", u"Earth\nRim",
    u"Tart\nAlley", u"Tart\nSpire",  u"The\nArena",    u"Stunt\nBowl",   u"Drag\nStrip",
    u"High\nLoop",  u"Pit\nLane",    u"Sky\nRamp",     u"Last\nStand",
};
const char16_t* const kSubtitles[3] = {u"Sprint", u"Long Run", u"Full Lap"};
const char16_t* const kBikes[13] = {u"Raptor",  u"Comet", u"Hornet", u"Mantis", u"Nova",   u"Blaze", u"Razor",
                                    u"Specter", u"Titan", u"Vortex", u"Wraith", u"Zephyr", u"Quasar"};
const char16_t* const kRiders[13] = {u"Ash",    u"Brix", u"Cora", u"Dex",  u"Elke", u"Fenn", u"Gale",
                                     u"Hollis", u"Ines", u"Jax",  u"Kira", u"Lowe", u"Mira"};

}  // namespace

std::u16string PlaceholderText(uint32_t id)
{
    std::u16string text = u"Text ";
    for (char c : std::to_string(id))
        text += static_cast<char16_t>(c);
    return text;
}

uint32_t TrackNameTextId(int track)
{
    return track >= 0 && track < 19 ? kTrackNameIds[track] : 0;
}

std::vector<std::u16string> BuildGameTexts()
{
    std::vector<std::u16string> texts(kGameTextCount);
    for (uint32_t id = 0; id < kGameTextCount; ++id)
        texts[id] = PlaceholderText(id);
    for (int t = 0; t < 19; ++t) {
        texts[kTrackNameIds[t]] = kTrackNames[t];
        for (int k = 0; t < 13 && k < 3; ++k)
            texts[kTrackNameIds[t] + 1 + k] = kSubtitles[k];
    }
    for (int b = 0; b < 13; ++b) {
        texts[9 + b] = kBikes[b];
        texts[22 + b] = kRiders[b];
    }
    // The game reads texts 18 and 31 (bike 9's names) from 35 and 36, and
    // nothing reads those two by their own ids: they hold the same names.
    texts[35] = texts[18];
    texts[36] = texts[31];
    texts[73] = u"Please release Escape";
    texts[107] = u"COMBAT RACING ON TWO WHEELS";
    texts[118] = u"MAIN MENU";
    // The main menu's pages and the help line of each of its items: on the
    // hub at size 16 two lines of eight characters at most stay inside the
    // ring's inner edge.
    texts[117] = u"SERIES";
    texts[125] = u"SOLO";
    texts[122] = u"OPTIONS";
    texts[110] = u"QUIT?";
    texts[163] = u"Medal\nseries";
    texts[183] = u"Race\nalone";
    texts[178] = u"Sound,\noptions";
    // The menus below the main menu: titles, help lines and labels.
    texts[116] = u"SKILL";
    texts[121] = u"MUSIC VOLUME";
    texts[124] = u"EFFECTS VOLUME";
    texts[126] = u"SPEECH VOLUME";
    texts[128] = u"TRACK";
    texts[129] = u"COURSE";
    texts[108] = u"ARENA";
    texts[157] = u"First\ncup";
    texts[159] = u"Second\ncup";
    texts[170] = u"Third\ncup";
    texts[177] = u"Beat one\nrival";
    texts[171] = u"Fourth\ncup";
    texts[168] = u"Saved\nseries";
    texts[161] = u"Easy";
    texts[169] = u"Normal";
    texts[165] = u"Hard";
    texts[185] = u"Race a\nghost";
    texts[182] = u"Collect\npickups";
    texts[179] = u"A single\nrace";
    // The options' three volume items and their pages share their help: the
    // hub shows it under the item, so it names the setting, as every other
    // item's help does (the flying label of the options' items is small and
    // turns with the ring); the page shows it under its percentage, so it
    // names the key that raises the level (Right or Down step the cursor up).
    texts[181] = u"Effects\nRight: +";
    texts[184] = u"Speech\nRight: +";
    texts[173] = u"Music\nRight: +";
    texts[174] = u"Track's\ntune";
    texts[175] = u"Music:\nrandom";
    texts[176] = u"Music:\ntune %1";
    texts[191] = u"Race:\nstandard";
    texts[192] = u"Race:\nfast";
    texts[193] = u"Race:\nrough";
    texts[194] = u"Pickups\noff";
    texts[195] = u"Pickups\non";
    texts[190] = u"Laps: %1";
    texts[162] = u"Enter\ncode";
    texts[197] = u"PROGRESS CODE";
    texts[198] = u"Code accepted";
    texts[199] = u"Wrong code";
    // The bike selection, key redefinition and name entry pages. Help lines
    // name the keys of the keyboard's menu table (Return is START, 1 is A,
    // Escape is B, Space is R, Page Up and Page Down the C buttons left and
    // right); a second player's pad has its own.
    texts[8] = u"READY";
    texts[104] = u"Pad Start joins";
    // The bike selection's title: its ring, drawn after the title, covers
    // the banner beyond its first seven characters.
    texts[109] = u"BIKE";
    texts[112] = u"CONTROLS";
    texts[127] = u"BIKE";
    texts[130] = u"Return when ready";
    texts[131] = u"Both ready: Return";
    texts[132] = u"Return: ready  Space: keys";
    texts[133] = u"Return when ready";
    texts[134] = u"Pad Start joins";
    texts[137] = u"Return when all are ready";
    texts[135] = u"More players: pad Start";
    texts[136] = u"Return when ready";
    // The name entry's letters come round a wheel turned by the arrows.
    texts[156] = u"Up and Down choose a letter,\nSPACE adds it, BACKSPACE removes,\nReturn ends";
    texts[206] = u"ENTER YOUR NAME: %1";
    texts[207] = u"ENTER YOUR NAME: %1";
    texts[208] = u"ENTER YOUR NAME";
    // The demonstration's timed captions, joined: a caption of two lines
    // slides in as a pair, one of three or more stays up as a block (a '+'
    // shows as a space).
    texts[88] = u"Ride the course\nto the line\n\n";
    texts[89] = u"Collect the pickups\nand fire them\nat+the riders ahead\n\n";
    texts[91] = u"Beat the clock\nto the finish\n\n";
    // The on-screen help of a page whose item is not a control (a pak
    // ready to save takes it too), and of a control on the controls page.
    texts[150] = u"Return chooses, Esc: back";
    texts[139] = u"Return, then the key you\npress becomes this one's";
    // The controls page: the hub's line for each item (a control's name,
    // short enough for the hub at size 16), and the box shown while it
    // listens for the new key.
    texts[37] = u"Throttle";
    texts[38] = u"Brake";
    texts[45] = u"Slide";
    texts[41] = u"Boost";
    texts[42] = u"Early\nstart";
    texts[44] = u"Fire";
    texts[39] = u"Drop the\nweapon";
    texts[47] = u"Camera\nfarther";
    texts[46] = u"Camera\nnearer";
    texts[48] = u"Camera\noption";
    texts[49] = u"Look\nback";
    texts[40] = u"Rename\nrider";
    texts[43] = u"Default\nkeys";
    texts[100] = u"Press the new key\nEscape keeps the old";
    texts[152] = u"No pak: Return goes on";
    // The pause overlay's two pages: heading and two options each. The
    // first page's second option is shared: the main menu's help for its
    // quit item, the quit page's and the continue question's label for
    // leaving, and the controls page's help for its way back print it too.
    texts[200] = u"PAUSED";
    texts[239] = u"Continue";
    texts[205] = u"Exit";
    // On the pause overlay's disc: short enough for its top.
    texts[201] = u"QUIT?";
    texts[320] = u"Yes";
    texts[186] = u"No";
    texts[203] = u"FINISHED";
    texts[204] = u"DEMONSTRATION";
    texts[293] = u"Held by %1";
    texts[294] = u"Score to beat";
    texts[303] = u"Standing: %1";
    texts[304] = u"%1: %2";
    texts[305] = u"%1 is far behind";
    // Standings 1 to 8: from seven or eight points short to qualified.
    const char16_t* const standings[8] = {u"7 or 8 points short", u"6 points short", u"5 points short",
                                          u"4 points short",      u"3 points short", u"2 points short",
                                          u"1 point short",       u"qualified"};
    for (int s = 0; s < 8; ++s)
        texts[295 + static_cast<size_t>(s)] = standings[s];
    texts[306] = u"RECORD";
    texts[308] = u"The secret word: %1";
    texts[317] = u"TARGET HIT";
    texts[318] = u"ALL TARGETS";
    texts[319] = u"WRONG WAY";
    // The results pages: titles, questions, save messages, prompts, the
    // tables' headings and words.
    texts[123] = u"RESULTS";
    texts[111] = u"SAVE?";
    texts[50] = u"No";
    texts[240] = u"Save";
    // The quit page and the question after a series race print it on the
    // hub at size 11: short lines that stay inside the ring.
    texts[51] = u"Leave\nfor now?";
    texts[52] = u"Save your\nprogress?";
    texts[53] = u"Save the\nrecord and\nits ghost?";
    texts[138] = u"Return yes  Escape no";
    texts[141] = u"Saving...";
    texts[142] = u"Series saved";
    texts[143] = u"Record and ghost saved";
    texts[144] = u"Game saved";
    // The on-screen messages' lines stand still at x 40 when they fit the
    // screen and scroll through the pictures at the right when they do not:
    // each line of a help message is kept short enough (about 32 letters)
    // to end left of the results' rider and the menus' rail, and the
    // overlay shows a message's lines in turn.
    texts[147] = u"Save point reached.\nTimes run from the start signal,\nlaps from the line";
    texts[148] = u"New record!";
    texts[149] = u"Race over.\nTimes run from the start signal,\nlaps from the line";
    // On the results of a race and of a series round: after "Again" has
    // chosen a track and course, the results come back and "Next" races it.
    texts[153] = u"Arrows turn the ring, Return\ntakes the top right word;\nNext starts a race\n(after "
                 u"Again, that one)";
    texts[154] = u"PgUp, PgDn turn the page";
    texts[196] = u"Code";
    texts[210] = u"Energy";
    texts[211] = u"Time";
    texts[212] = u"Alive";
    texts[221] = u"Best lap";
    texts[222] = u"Time";
    texts[223] = u"%1 point";
    texts[224] = u"%1 points";
    texts[226] = u"New record!";
    texts[227] = u"Sum";
    texts[228] = u"Points to qualify";
    texts[229] = u"Old record";
    texts[230] = u"Wins";
    texts[231] = u"Out";
    texts[232] = u"Pts";
    texts[233] = u"Behind";
    texts[234] = u"First lap: ";
    texts[235] = u"No new record";
    texts[236] = u"%1 win";
    texts[238] = u"%1 wins";
    // The tournament's pages: titles, help lines, the new entrant's prompt,
    // the setting message and the results' lines.
    texts[120] = u"MULTI-PLAYER";
    texts[166] = u"Race\ntogether";
    texts[158] = u"Arena\nbattle";
    texts[160] = u"Knockout\nof 16";
    texts[167] = u"Saved\nknockout";
    texts[113] = u"TOURNAMENT";
    texts[114] = u"NEXT MATCH";
    texts[115] = u"TOURNAMENT OVER";
    // The roster's help lines, on the hub at size 16: eight characters a
    // line at most.
    texts[92] = u"Add a\nrider";
    texts[93] = u"NEW RIDER";
    texts[94] = u"Remove a\nrider";
    texts[95] = u"Start\nracing";
    texts[96] = u"Tracks 1";
    texts[97] = u"Tracks 2";
    texts[98] = u"Tracks 3";
    texts[99] = u"Arenas";
    texts[130] = u"Both riders: Start when ready";
    texts[146] = u"Return to go on";
    // The options' setting items: the arrows move round the ring, Return
    // steps the setting under the pointer.
    texts[151] = u"Return changes this setting,\nthe arrows move to another";
    texts[213] = u"Beat %1 by a wheel";
    texts[214] = u"Beat %1 clearly";
    texts[215] = u"Beat %1 by far";
    texts[216] = u"Met %1";
    texts[217] = u"Beat %1 by a wheel";
    texts[218] = u"Beat %1 clearly";
    texts[219] = u"Beat %1 by far";
    texts[220] = u"Left %1 behind";
    texts[225] = u"THE TOURNAMENT HAS NO WINNER";
    texts[237] = u"%1 WINS THE TOURNAMENT";
    return texts;
}

}  // namespace testdata
