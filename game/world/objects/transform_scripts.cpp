/*
 * Turns each moving track piece's script into world matrices once per tick. InitScriptedPieces
 * walks the loaded track pieces and fills a fixed table with those whose collision mesh names a
 * valid script that has motion. It mirrors their x words on a mirrored track and keeps pointers to
 * the mesh's four matrices. ReadMotion decodes a script at a clock value into angles, axes, pivot
 * and bob; MotionMatrix and InverseMotionMatrix build the motion and its undo, and AboutPivot
 * wraps either around the pivot. UpdateScriptModels evaluates every piece and Carry copies the
 * results into the mesh, and SaveScriptModelMatrices rolls the inverse into the previous one.
 */
#include "world/objects/transform_scripts.h"
#include "common/scalar_math.h"
#include "race/collision_mesh.h"
#include "race/race_setup.h"
#include "race/track_geometry.h"

#include <cmath>
#include <cstring>

#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"

// Points at the static table once InitScriptedPieces has run; before that it is null with a count
// of 0.
ScriptedPiece* g_ScriptedPieces = nullptr;
int32_t g_ScriptedPieceCount = 0;

namespace {

// Capacity of the table; InitScriptedPieces stops collecting when it is full.
constexpr int32_t kMaxScriptedPieces = 16;
ScriptedPiece g_trackPieces[kMaxScriptedPieces];

// The own[] order (inverse, transform, rotation, previous inverse) must match carried[0..3] as
// InitScriptedPieces fills them; a null slot is skipped.
void Carry(const ScriptedPiece& piece)
{
    const Mtx* own[4] = {&piece.inverse, &piece.transform, &piece.rotation, &piece.previousInverse};
    for (int i = 0; i < 4; ++i)
        if (piece.carried[i] != nullptr)
            *piece.carried[i] = *own[i];
}

// quirk: degrees become radians by this factor, slightly off π/180; the
// pieces' motion was tuned with it.
constexpr double kDegreesToRadians = 0.01745293222222222;

double SinDegrees(double degrees)
{
    return std::sin(degrees * kDegreesToRadians);
}

// Reads words first..first+2, so the caller must know the script holds them; ReadMotion gets that
// from its TransformScriptWords check (swing reads up to word 8, rock up to 9, the bobs up to 12).
void Word3(const TransformScript& script, uint32_t first, float out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(script.words[first + k]);
}

// quirk: the rotation is by the sine of the angle in radians, not the angle:
// a swing of 60 degrees turns by about 50. The tracks' motion looks this way.
void AxisRotation(Mtx* out, const float axis[3], double degrees)
{
    float a[3] = {axis[0], axis[1], axis[2]};
    MakeRotAxisAngle(out, a, static_cast<float>(SinDegrees(degrees)));
}

// The angles are in degrees and pass through AxisRotation. hasSecond stays false for a swing, and
// bob stays zero except for the two bob opcodes.
struct Motion {
    float pivot[3];
    float axis1[3];
    float axis2[3];
    bool hasSecond = false;
    double theta1 = 0.0;
    double theta2 = 0.0;
    float bob[3] = {0, 0, 0};  // the scaled bob vector
};

// false for an opcode without motion or a script too short for its opcode.
bool ReadMotion(const TransformScript& script, int32_t time, Motion& m)
{
    if (!script.words || script.count == 0)
        return false;
    const int32_t opcode = script.words[0];
    const uint32_t needed = TransformScriptWords(opcode);
    // mended: a script shorter than its opcode reads is not read past its end.
    if (opcode == kScriptNone || needed == 0 || script.count < needed)
        return false;
    // t is the clock wrapped to one turn, and d runs at twice its rate: time 200 gives t 200 and d
    // 400 % 360 = 40. The doubling is done unsigned so it wraps instead of overflowing.
    const int32_t t = time % 360;
    const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(time) * 2u) % 360;
    if (opcode == kScriptSwing) {
        const double amplitude = script.words[1];
        const double base = script.words[2];
        Word3(script, 3, m.pivot);
        Word3(script, 6, m.axis1);
        // The swing angle moves between base and base + amplitude: with amplitude 40 and base 10,
        // t near 90 gives about 50 and t near 270 gives about 10.
        m.theta1 = SinDegrees(t) * amplitude / 2 + base + amplitude / 2;
        return true;
    }
    // Words 1..3 are the pivot, 4..6 the first axis and 7..9 the second.
    Word3(script, 1, m.pivot);
    Word3(script, 4, m.axis1);
    Word3(script, 7, m.axis2);
    m.hasSecond = true;
    if (opcode == kScriptRock) {
        // Rock angles of ±5 and ±2, a quarter turn out of phase, run at the single-rate clock t.
        m.theta1 = SinDegrees(t) * 5;
        m.theta2 = SinDegrees(t + 90) * 2;
        return true;
    }
    // Both bob opcodes run their angles on the double-rate clock d.
    const bool gentle = opcode == kScriptGentleBob;
    m.theta1 = SinDegrees(d) * (gentle ? 0.5 : 4);
    m.theta2 = SinDegrees(d + 90) * (gentle ? 1.25 : 10);
    float dir[3];
    // Words 10..12 give the bob direction. b runs from -30 (t near 270) to 10 (t near 90), so the
    // bob leans one way.
    Word3(script, 10, dir);
    SafeNormalise3(&dir[0], &dir[1], &dir[2]);
    const auto b = static_cast<float>(SinDegrees(t) * 20 - 10);
    for (int k = 0; k < 3; ++k)
        m.bob[k] = dir[k] * b;
    return true;
}

// The rotations with the bob in the translation (world axes, not rotated).
void MotionMatrix(const Motion& m, Mtx* out)
{
    // The bob is added after the rotations, so it moves the piece along fixed world axes and is
    // not turned.
    AxisRotation(out, m.axis1, m.theta1);
    if (m.hasSecond) {
        Mtx second;
        AxisRotation(&second, m.axis2, m.theta2);
        MatMul(out, &second, out);
    }
    OffsetMatrix(out, out, m.bob[0], m.bob[1], m.bob[2]);
}

// The same steps undone in reverse order.
void InverseMotionMatrix(const Motion& m, Mtx* out)
{
    // Negating an angle still undoes its rotation despite the sine in AxisRotation, because
    // sin(-x) = -sin(x).
    MakeTranslate(out, -m.bob[0], -m.bob[1], -m.bob[2]);
    Mtx step;
    if (m.hasSecond) {
        AxisRotation(&step, m.axis2, -m.theta2);
        MatMul(out, &step, out);
    }
    AxisRotation(&step, m.axis1, -m.theta1);
    MatMul(out, &step, out);
}

// About the pivot: translation by -pivot, the motion, then pivot added back.
void AboutPivot(const Mtx* motion, const float pivot[3], Mtx* out)
{
    // Shifts the pivot to the origin, applies the motion, then shifts back, so the pivot itself
    // stays put.
    Mtx shift;
    MakeTranslate(&shift, -pivot[0], -pivot[1], -pivot[2]);
    MatMul(&shift, motion, out);
    OffsetMatrix(out, out, pivot[0], pivot[1], pivot[2]);
}

}  // namespace

// Swing is the opcode, amplitude, base, pivot and axis (9); rock is the opcode and three triples
// (10); the bobs add a direction (13). kScriptNone counts 1, so a bare none script passes
// CheckTransformScript, but ReadMotion still treats it as motionless.
uint32_t TransformScriptWords(int32_t opcode)
{
    switch (opcode) {
    case kScriptNone:
        return 1;
    case kScriptSwing:
        return 9;
    case kScriptRock:
        return 10;
    case kScriptRockBob:
    case kScriptGentleBob:
        return 13;
    default:
        return 0;
    }
}

bool CheckTransformScript(const TransformScript& script)
{
    if (!script.words || script.count == 0) {
        DebugPrintf("transform script: empty\n");
        return false;
    }
    const uint32_t needed = TransformScriptWords(script.words[0]);
    if (needed == 0) {
        DebugPrintf("transform script: unknown opcode %d\n", script.words[0]);
        return false;
    }
    if (script.count < needed) {
        DebugPrintf("transform script: opcode %d needs %u words, has %u\n", script.words[0], needed,
                    script.count);
        return false;
    }
    return true;
}

void EvalTransformScript(const TransformScript& script, Mtx* inverse, Mtx* transform, Mtx* rotation,
                         int32_t time)
{
    // If the script gives no motion, all three outputs are left as they were.
    Motion m;
    if (!ReadMotion(script, time, m))
        return;
    Mtx motion;
    MotionMatrix(m, &motion);
    // The inverse is built from the reversed steps, not by inverting the transform. The rotation
    // is taken from the new transform, so it must come after the transform is written.
    AboutPivot(&motion, m.pivot, transform);
    InverseMotionMatrix(m, &motion);
    AboutPivot(&motion, m.pivot, inverse);
    InitTransformKey(transform, rotation);
}

void EvalTransformScriptView(Mtx* out, const int32_t position[3], const float eye[3],
                             const TransformScript& script, int32_t time)
{
    // View vertices are relative to the piece's position, so the pivot is made relative to it
    // before the motion is wrapped around it.
    const float p[3] = {static_cast<float>(position[0]), static_cast<float>(position[1]),
                        static_cast<float>(position[2])};
    Mtx m;
    Motion motion;
    if (ReadMotion(script, time, motion)) {
        Mtx r;
        MotionMatrix(motion, &r);
        float local[3];
        Sub3(motion.pivot, p, local);
        AboutPivot(&r, local, &m);
    } else {
        // With no motion only the eye offset below remains, a plain translation by position minus
        // eye.
        MakeTranslate(&m, 0, 0, 0);
    }
    OffsetMatrix(&m, &m, p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]);
    MatCopy(&m, out);
}

void InitTransformKey(const Mtx* from, Mtx* to)
{
    // Starts from all zeros, so the translation entries stay 0 and only m[15] is set to 1 beside
    // the copied 3 × 3 part.
    Mtx key{};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            key.m[row * 4 + col] = from->m[row * 4 + col];
    key.m[15] = 1.0f;
    *to = key;
}

void MirrorTransformScript(int32_t* words, uint32_t count)
{
    if (!words || count == 0)
        return;
    // Indices of the x components: for a swing the pivot and axis x; for a rock the pivot and both
    // axes; for the bobs the bob direction too. Indices at or past count are skipped.
    static constexpr uint32_t kSwing[] = {3, 6};
    static constexpr uint32_t kRock[] = {1, 4, 7};
    static constexpr uint32_t kBob[] = {1, 4, 7, 10};
    const uint32_t* which = nullptr;
    uint32_t n = 0;
    switch (words[0]) {
    case kScriptSwing:
        which = kSwing, n = 2;
        break;
    case kScriptRock:
        which = kRock, n = 3;
        break;
    case kScriptRockBob:
    case kScriptGentleBob:
        which = kBob, n = 4;
        break;
    default:
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
        if (which[i] < count)
            words[which[i]] = NegateWrapped(words[which[i]]);  // mended: the most negative word wraps
}

void InitScriptedPieces()
{
    // Each call rebuilds the table from scratch, dropping any pieces from an earlier load.
    g_ScriptedPieces = g_trackPieces;
    g_ScriptedPieceCount = 0;
    for (TrackPieceNode* node = g_TrackPieces; node != nullptr; node = node->next.get()) {
        TrackPieceRecord* record = node->record.get();
        CollisionMesh* mesh = record != nullptr ? record->mesh.get() : nullptr;
        if (mesh == nullptr || mesh->script == 0 || record->scriptWords == 0)
            continue;
        // The script words are edited in place when mirrored, and piece.script points at these
        // same words.
        auto* words = console::ToHostAs<int32_t>(mesh->script);
        const TransformScript script{words, record->scriptWords};
        // A none script is skipped here because CheckTransformScript accepts it; an invalid one is
        // logged by the check and skipped.
        if (words[0] == kScriptNone || !CheckTransformScript(script))
            continue;
        // mended: the moving pieces are counted against their table; a track
        // with more leaves the rest still.
        if (g_ScriptedPieceCount == kMaxScriptedPieces) {
            DebugPrintf("transform script: more than %d moving pieces; the rest stay still\n",
                        kMaxScriptedPieces);
            break;
        }
        // Mirroring comes after the validity and capacity checks, so only pieces that were kept
        // are changed.
        if (g_MirrorTrack != 0)
            MirrorTransformScript(words, record->scriptWords);
        ScriptedPiece& piece = g_trackPieces[g_ScriptedPieceCount++];
        // The piece starts with the mesh's own matrices, so it matches the mesh before the first
        // update.
        piece = ScriptedPiece{};
        piece.script = script;
        piece.inverse = mesh->worldToInstance;
        piece.transform = mesh->instanceToWorld;
        piece.rotation = mesh->vectorToWorld;
        piece.previousInverse = mesh->worldToInstancePrev;
        piece.owner = record;
        piece.carried[0] = &mesh->worldToInstance;
        piece.carried[1] = &mesh->instanceToWorld;
        piece.carried[2] = &mesh->vectorToWorld;
        piece.carried[3] = &mesh->worldToInstancePrev;
    }
}

// A linear search by owner; a null piece finds nothing.
const TransformScript* TrackPieceScript(const void* piece)
{
    for (int32_t i = 0; i < g_ScriptedPieceCount; ++i)
        if (piece != nullptr && g_ScriptedPieces[i].owner == piece)
            return &g_ScriptedPieces[i].script;
    return nullptr;
}

// The previous tick is evaluated into copies of transform and rotation, so only previousInverse
// takes that tick's result, and the current transform is kept.
void UpdateScriptModels(int32_t tick, int32_t previousTick)
{
    for (int32_t i = 0; i < g_ScriptedPieceCount; ++i) {
        ScriptedPiece& piece = g_ScriptedPieces[i];
        EvalTransformScript(piece.script, &piece.inverse, &piece.transform, &piece.rotation, tick);
        Mtx transform = piece.transform;
        Mtx rotation = piece.rotation;
        EvalTransformScript(piece.script, &piece.previousInverse, &transform, &rotation, previousTick);
        Carry(piece);
    }
}

// Copies the inverse over the previous one, then carries all four to the mesh.
void SaveScriptModelMatrices()
{
    for (int32_t i = 0; i < g_ScriptedPieceCount; ++i) {
        g_ScriptedPieces[i].previousInverse = g_ScriptedPieces[i].inverse;
        Carry(g_ScriptedPieces[i]);
    }
}
