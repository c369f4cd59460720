// Transform scripts: the motion of the track pieces that swing, rock or bob.
//
// A script is a few signed words: an opcode, then the pivot, axes and angles
// of its motion. The motion is a pure function of a clock in degrees (one per
// logic tick), evaluated per view to draw the piece and once per tick into
// the matrices that carry bikes standing on it.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"

enum TransformOpcode : int32_t {
    kScriptNone = 0,
    kScriptSwing = 1,       // amplitude, base angle, pivot, axis
    kScriptRock = 2,        // pivot, two axes
    kScriptRockBob = 3,     // pivot, two axes, bob direction
    kScriptGentleBob = 99,  // as kScriptRockBob with smaller angles
};

// Words a script of the opcode holds, the opcode included; 0 for an opcode
// that is not defined.
uint32_t TransformScriptWords(int32_t opcode);

// A script as the track data holds it. A script shorter than its opcode needs
// is refused (logged) and leaves its piece unmoved.
struct TransformScript {
    const int32_t* words;
    uint32_t count;
};

// A moving piece: its script, its position, and the matrices written per
// tick (world to world).
struct ScriptedPiece {
    TransformScript script;
    int32_t position[3];
    Mtx inverse;
    Mtx transform;
    Mtx rotation;  // the transform's 3 × 3 part
    Mtx previousInverse;
    // The track piece it moves and that piece's own copies of the four
    // matrices (its collision mesh's, which carry the bikes on it), or null.
    const void* owner;
    Mtx* carried[4];
};

// The loaded track's moving pieces.
extern ScriptedPiece* g_ScriptedPieces;
extern int32_t g_ScriptedPieceCount;

// Collects the loaded track's moving pieces (each piece whose collision mesh
// names a script with motion), mirroring their scripts on a mirrored track;
// with no track loaded, none. The track loader calls it once per load.
void InitScriptedPieces();
// The script of a loaded track piece, or null when it does not move.
const TransformScript* TrackPieceScript(const void* piece);

// true when the script holds every word its opcode reads; logs otherwise.
bool CheckTransformScript(const TransformScript& script);

// The piece's motion at `time` as world matrices. An empty, short or
// undefined script leaves them as they were.
void EvalTransformScript(const TransformScript& script, Mtx* inverse, Mtx* transform, Mtx* rotation,
                         int32_t time);
// The matrix a view draws the piece with: the motion for vertices relative to
// the piece's position, translated relative to the eye.
void EvalTransformScriptView(Mtx* out, const int32_t position[3], const float eye[3],
                             const TransformScript& script, int32_t time);
// to = the 3 × 3 part of from, no translation.
void InitTransformKey(const Mtx* from, Mtx* to);
// Mirrors pivot, axes and bob direction in x, for a mirrored track.
void MirrorTransformScript(int32_t* words, uint32_t count);

// Evaluates every moving piece at `tick`, and its inverse at `previousTick`.
void UpdateScriptModels(int32_t tick, int32_t previousTick);
// Keeps every piece's inverse as the previous one; once per tick.
void SaveScriptModelMatrices();
