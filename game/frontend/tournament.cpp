#include "frontend/tournament.h"

namespace {

int32_t StageLevel(int32_t n, int32_t m)
{
    int32_t a = 3;
    int32_t b = 2;
    while (a > 0 && m < n - b) {
        b *= 2;
        --a;
    }
    int32_t c = 3;
    int32_t d = 2;
    while (c >= 0 && n > d) {
        d *= 2;
        --c;
    }
    return a - c;
}

}  // namespace

int32_t BracketCollect(int32_t n, int32_t node, int32_t* count, int32_t* list, int32_t* sideMatch)
{
    int32_t match = -1;
    // mended: a node past the bracket's last match would walk ever deeper;
    // only nodes of this bracket are followed.
    if (n < 2 || n > kTournamentEntrants || node < 0 || node > 2 * n - 2) {
        // nothing under it
    } else if (node >= n) {
        match = node - n;
        BracketCollect(n, 2 * match, count, list, nullptr);
        BracketCollect(n, 2 * match + 1, count, list, nullptr);
    } else if (*count < kTournamentEntrants) {
        list[(*count)++] = node;
    }
    if (sideMatch)
        *sideMatch = match;
    return match;
}

bool TournamentPairing(int32_t n, int32_t m, TournamentMatch* out)
{
    *out = TournamentMatch{};
    out->sides[0].match = out->sides[1].match = -1;
    if (n < 2 || n > kTournamentEntrants || m < 0 || m > n - 2)
        return false;
    for (int side = 0; side < 2; ++side) {
        BracketSide& s = out->sides[side];
        BracketCollect(n, 2 * m + side, &s.count, s.entrants, &s.match);
    }
    out->level = StageLevel(n, m);
    return true;
}

void FilterSide(int32_t* count, int32_t* list, int32_t m)
{
    const auto& entrants = g_GameData.tournament.entrants;
    int32_t kept = 0;
    for (int32_t i = 0; i < *count; ++i) {
        const int32_t e = list[i];
        const bool lostEarlier =
            e >= 0 && e < kTournamentEntrants && static_cast<int32_t>(entrants[e].word0) < m;
        if (!lostEarlier)
            list[kept++] = e;
    }
    *count = kept;
}

int32_t TournamentEntrantCount()
{
    // mended: the count comes from the save file; the bracket and the roster
    // never look past the sixteen entrants.
    const int32_t n = g_GameData.tournament.count;
    return n < 0 ? 0 : n > kTournamentEntrants ? kTournamentEntrants : n;
}
