/*
 * Vector arithmetic, matrix builders and basis builders for the row-vector Mtx layout. Lengths are
 * taken in double through Length3 and rounded back to float. The normalisers differ only in how
 * they treat short vectors and in whether they multiply by a reciprocal or divide. The three basis
 * builders share NegatedDirections for their starting axes and SetRows to write the result. They
 * differ in their fallbacks for zero input, in the order of normalising, and in whether the axes
 * end up as rows or columns. MatMul and Cross work through temporaries, so their output may alias
 * an input.
 */
#include "common/vector_math.h"

#include "console/debug_print.h"

#include "common/float_matrix.h"

#include <cmath>
#include <cstring>

namespace {

// The short-vector threshold is the single-precision 0.001, so a vector whose
// length is exactly 0.001f counts as short.
constexpr double kShortLength = 0.001f;

// Degrees to the builders' angle: negated, in double, rounded to float. With
// the sign patterns of the builders below this turns counter-clockwise for
// row vectors.
float BuilderAngle(float degrees)
{
    // Example: 90 degrees gives -pi/2, so sin is -1 and MakeRotZ puts 1 in m[1], which takes row x
    // to y.
    return static_cast<float>(-static_cast<double>(degrees) * 3.141592653589793 / 180.0);
}

// i % 5 == 0 picks 0, 5, 10 and 15, the diagonal of a 4 x 4 array.
void SetIdentity(Mtx* out)
{
    for (int i = 0; i < 16; ++i) {
        out->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

// Every element of out is written, so out needs no clearing first; rows 0 to 2 get the vectors
// with a zero fourth element.
void SetRows(Mtx* out, const float r0[3], const float r1[3], const float r2[3])
{
    const float* rows[3] = {r0, r1, r2};
    for (int i = 0; i < 3; ++i) {
        out->m[i * 4 + 0] = rows[i][0];
        out->m[i * 4 + 1] = rows[i][1];
        out->m[i * 4 + 2] = rows[i][2];
        out->m[i * 4 + 3] = 0.0f;
    }
    out->m[12] = out->m[13] = out->m[14] = 0.0f;
    out->m[15] = 1.0f;
}

// The results go to locals first, so out may be a or b.
void Cross(const float a[3], const float b[3], float out[3])
{
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Divides in double by the double length; a zero vector gives NaN components.
void DivideByLength(float v[3])
{
    double len = Length3(v[0], v[1], v[2]);
    v[0] = static_cast<float>(v[0] / len);
    v[1] = static_cast<float>(v[1] / len);
    v[2] = static_cast<float>(v[2] / len);
}

// Goes through Normalise3, which multiplies by a float reciprocal, so the result may differ from
// DivideByLength in the last bit.
void NormaliseVector(float v[3])
{
    Normalise3(&v[0], &v[1], &v[2]);
}

// Right, up and look axes from a forward and an up direction, as the three
// bases share them: look = -forward, right = look x up, up = look x right.
struct Basis {
    float r[3], u[3], f[3];
};

// Right is left zero for the caller to fill; up holds -up only until a builder recomputes it.
Basis NegatedDirections(float fx, float fy, float fz, float ux, float uy, float uz)
{
    Basis b{};
    b.f[0] = -fx;
    b.f[1] = -fy;
    b.f[2] = -fz;
    b.u[0] = -ux;
    b.u[1] = -uy;
    b.u[2] = -uz;
    return b;
}

}  // namespace

void Normalise3(float* x, float* y, float* z)
{
    double len = Length3(*x, *y, *z);
    // The reciprocal is taken in double and rounded to float once, then all three components are
    // scaled by it.
    float k = static_cast<float>(1.0 / len);
    *x *= k;
    *y *= k;
    *z *= k;
}

void SafeNormalise3(float* x, float* y, float* z)
{
    double len = Length3(*x, *y, *z);
    // The test is strictly below, so a length of exactly 0.001f still normalises here, unlike in
    // Normalise3DefaultZ.
    if (len < kShortLength) {
        *x = *y = *z = 0.0f;
        return;
    }
    // Divides by the float-rounded length rather than multiplying by a reciprocal.
    float l = static_cast<float>(len);
    *x /= l;
    *y /= l;
    *z /= l;
}

void Normalise3DefaultZ(float* x, float* y, float* z)
{
    double len = Length3(*x, *y, *z);
    // At or below the threshold the result is the unit z axis, so callers always get a unit
    // direction.
    if (len <= kShortLength) {
        *x = 0.0f;
        *y = 0.0f;
        *z = 1.0f;
        return;
    }
    // The length is rounded to float before its reciprocal is taken in double and rounded again.
    float k = static_cast<float>(1.0 / static_cast<float>(len));
    *x *= k;
    *y *= k;
    *z *= k;
}

double Length3(float x, float y, float z)
{
    // The components are widened before squaring, so large float components do not overflow the
    // sum.
    double dx = x, dy = y, dz = z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void CrossProduct(const float a[3], const float b[3], float out[3])
{
    Cross(a, b, out);
    // Only an exact zero triggers the substitute, which keeps AlignBasis and KemAlign from
    // dividing by a zero length when forward and up are parallel.
    if (out[0] == 0.0f && out[1] == 0.0f && out[2] == 0.0f) {
        out[0] = 1.0f;
    }
}

void CrossProduct6F(float ax, float ay, float az, float bx, float by, float bz, float* x, float* y, float* z)
{
    float a[3] = {ax, ay, az}, b[3] = {bx, by, bz}, out[3];
    Cross(a, b, out);
    *x = out[0];
    *y = out[1];
    *z = out[2];
}

double Dot6F(float ax, float ay, float az, float bx, float by, float bz)
{
    // Each product and the sum are computed in double.
    return static_cast<double>(ax) * bx + static_cast<double>(ay) * by + static_cast<double>(az) * bz;
}

int TriangleNormal(const int16_t p0[3], const int16_t p1[3], const int16_t p2[3], float out[3])
{
    float e1[3], e2[3];
    for (int i = 0; i < 3; ++i) {
        // The int16 differences are computed in int, so even 32767 - (-32768) = 65535 does not
        // wrap, and a float holds it exactly.
        e1[i] = static_cast<float>(p1[i] - p0[i]);
        e2[i] = static_cast<float>(p2[i] - p0[i]);
    }
    bool e1Zero = e1[0] == 0.0f && e1[1] == 0.0f && e1[2] == 0.0f;
    bool e2Zero = e2[0] == 0.0f && e2[1] == 0.0f && e2[2] == 0.0f;
    // Equal edges mean p1 equals p2.
    bool same = e1[0] == e2[0] && e1[1] == e2[1] && e1[2] == e2[2];
    if (e1Zero || e2Zero || same) {
        return 0;
    }
    float n[3];
    Cross(e1, e2, n);
    double len = Length3(n[0], n[1], n[2]);
    // Two distinct but parallel edges have no normal either; they are reported
    // like the other degenerate triangles instead of dividing by zero.
    if (len == 0.0) {
        return 0;
    }
    // Divided in double by the double length, then rounded.
    out[0] = static_cast<float>(n[0] / len);
    out[1] = static_cast<float>(n[1] / len);
    out[2] = static_cast<float>(n[2] / len);
    return 1;
}

float* TriangleNormalF(const float p0[3], const float p1[3], const float p2[3], float out[3])
{
    float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    // No degenerate check: collinear points give the zero vector.
    Cross(e1, e2, out);
    return out;
}

Mtx* MakeRotX(Mtx* out, float degrees)
{
    float a = BuilderAngle(degrees);
    float s = SinF(a), c = CosF(a);
    SetIdentity(out);
    // At 90 degrees s = -1 and c is near 0, so m[6] = 1 and m[9] = -1, and row y (0, 1, 0) maps to
    // (0, 0, 1).
    out->m[5] = c;
    out->m[6] = -s;
    out->m[9] = s;
    out->m[10] = c;
    return out;
}

Mtx* MakeRotY(Mtx* out, float degrees)
{
    float a = BuilderAngle(degrees);
    float s = SinF(a), c = CosF(a);
    SetIdentity(out);
    out->m[0] = c;
    // With m[2] = s and m[8] = -s, 90 degrees gives m[8] = 1, so row z maps to x.
    out->m[2] = s;
    out->m[8] = -s;
    out->m[10] = c;
    return out;
}

Mtx* MakeRotZ(Mtx* out, float degrees)
{
    float a = BuilderAngle(degrees);
    float s = SinF(a), c = CosF(a);
    SetIdentity(out);
    out->m[0] = c;
    out->m[1] = -s;
    out->m[4] = s;
    out->m[5] = c;
    return out;
}

void MakeRotXYZ(Mtx* out, float x, float y, float z)
{
    Mtx r;
    // Builds Rz, then Ry * Rz, then Rx * Ry * Rz; with row vectors the leftmost factor applies
    // first. r is reused between the two products because MatMul writes through a temporary.
    MakeRotZ(out, z);
    MatMul(MakeRotY(&r, y), out, out);
    MatMul(MakeRotX(&r, x), out, out);
}

// With axis (0, 0, 1) and pi/2 this puts 1 in m[1] and -1 in m[4], taking x to y as MakeRotZ(90)
// does. The caller's axis array is changed, and a zero axis makes every element non-finite.
Mtx* MakeRotAxisAngle(Mtx* out, float axis[3], float radians)
{
    NormaliseVector(axis);
    float x = axis[0], y = axis[1], z = axis[2];
    float s = SinF(radians), c = CosF(radians);
    float k = 1.0f - c;
    SetIdentity(out);
    // The diagonal x^2 + (1 - x^2) cos equals cos + x^2 (1 - cos).
    out->m[0] = x * x + (1.0f - x * x) * c;
    out->m[5] = y * y + (1.0f - y * y) * c;
    out->m[10] = z * z + (1.0f - z * z) * c;
    out->m[1] = x * y * k + z * s;
    out->m[4] = x * y * k - z * s;
    out->m[2] = z * x * k - y * s;
    out->m[8] = z * x * k + y * s;
    out->m[6] = y * z * k + x * s;
    out->m[9] = y * z * k - x * s;
    return out;
}

void MakeTranslate(Mtx* out, float x, float y, float z)
{
    SetIdentity(out);
    out->m[12] = x;
    out->m[13] = y;
    out->m[14] = z;
}

void MakeTranslateFast(Mtx* out, float x, float y, float z)
{
    // Only elements 12 to 14 of this shared copy ever change, so its other elements stay identity
    // between calls.
    static Mtx s_translate = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    s_translate.m[12] = x;
    s_translate.m[13] = y;
    s_translate.m[14] = z;
    // The whole matrix is copied out, so later calls do not change out.
    std::memcpy(out, &s_translate, sizeof(Mtx));
}

void MakeScale(Mtx* out, float sx, float sy, float sz)
{
    // Cleared first, then the diagonal is set.
    std::memset(out, 0, sizeof(Mtx));
    out->m[0] = sx;
    out->m[5] = sy;
    out->m[10] = sz;
    out->m[15] = 1.0f;
}

void OffsetMatrix(const Mtx* in, Mtx* out, float dx, float dy, float dz)
{
    // When out is in, the upper twelve elements are already in place.
    if (out != in) {
        for (int i = 0; i < 12; ++i) {
            out->m[i] = in->m[i];
        }
    }
    // Each translation element is read from in before out's element is written, which still holds
    // when in and out are the same.
    out->m[12] = in->m[12] + dx;
    out->m[13] = in->m[13] + dy;
    out->m[14] = in->m[14] + dz;
    out->m[15] = in->m[15];
}

void OffsetMatrixCopy(const Mtx* in, Mtx* out, float dx, float dy, float dz)
{
    Mtx t;
    // Copying through t first lets in and out overlap in any way.
    std::memmove(&t, in, sizeof(Mtx));
    OffsetMatrix(&t, out, dx, dy, dz);
}

void MatMul(const Mtx* a, const Mtx* b, Mtx* out)
{
    Mtx t;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Row i of a times column j of b, summed in float.
                sum += a->m[i * 4 + k] * b->m[k * 4 + j];
            }
            t.m[i * 4 + j] = sum;
        }
    }
    *out = t;
}

void MatCopy(const Mtx* source, Mtx* destination)
{
    // memmove, so the source and destination may overlap.
    std::memmove(destination, source, sizeof(Mtx));
}

Mtx* TransposeRotation(const Mtx* in, Mtx* out)
{
    // No in-place transpose is done: the matrix is returned unchanged, so callers copy it first,
    // as KemAlignCamera2F does.
    if (in == out) {
        return out;
    }
    // Zeroing also clears the translation and m[15], which the caller must set back.
    std::memset(out, 0, sizeof(Mtx));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out->m[i * 4 + j] = in->m[j * 4 + i];
        }
    }
    return out;
}

void TransformPoint(const Mtx* m, const float in[3], float out[3])
{
    float x = in[0], y = in[1], z = in[2];
    // Output j comes from column j of m; m[3], m[7], m[11] and m[15] are not used.
    out[0] = m->m[0] * x + m->m[4] * y + m->m[8] * z + m->m[12];
    out[1] = m->m[1] * x + m->m[5] * y + m->m[9] * z + m->m[13];
    out[2] = m->m[2] * x + m->m[6] * y + m->m[10] * z + m->m[14];
}

void ProjectPoint(const Mtx* m, const float in[3], float out[3])
{
    float t[4];
    for (int j = 0; j < 4; ++j) {
        // The full product with w = 1, keeping the fourth column for the divide.
        t[j] = in[0] * m->m[j] + in[1] * m->m[4 + j] + in[2] * m->m[8 + j] + 1.0f * m->m[12 + j];
    }
    // mended: w is truncated toward zero for the test alone: anything below 1
    // in magnitude counts as behind the eye, and the division is by the whole
    // w, so a point at w = 1.5 is not drawn a third too far out.
    if (std::fabs(std::trunc(t[3])) < 1e-5) {
        // Any w strictly between -1 and 1, such as 0.7, truncates to 0 and gets this fixed result.
        out[0] = 0.0f;
        out[1] = 0.0f;
        out[2] = -100.0f;
        return;
    }
    // w = 1.5 passes the test, and the coordinates are divided by 1.5.
    float w = t[3];
    out[0] = t[0] / w;
    out[1] = t[1] / w;
    out[2] = t[2] / w;
}

void AlignBasis(Mtx* out, float fx, float fy, float fz, float ux, float uy, float uz)
{
    Basis b = NegatedDirections(fx, fy, fz, ux, uy, uz);
    if (b.f[0] == 0.0f && b.f[1] == 0.0f && b.f[2] == 0.0f) {
        // A zero forward gives the look axis (0, 0, 1), and a zero up gives (0, 1, 0), so the
        // cross products have nonzero input.
        b.f[2] = 1.0f;
    }
    if (b.u[0] == 0.0f && b.u[1] == 0.0f && b.u[2] == 0.0f) {
        b.u[1] = 1.0f;
    }
    // right = look x up, normalised in double; then up is rebuilt as look x right, so the three
    // axes are orthogonal whatever the given up was.
    CrossProduct(b.f, b.u, b.r);
    DivideByLength(b.r);
    CrossProduct(b.f, b.r, b.u);
    DivideByLength(b.u);
    NormaliseVector(b.f);
    // Written as rows, so a row vector's x, y and z go to right, up and look.
    SetRows(out, b.r, b.u, b.f);
}

void KemAlign(Mtx* out, float fx, float fy, float fz, float ux, float uy, float uz)
{
    // Every call logs its name through DebugPrintf.
    DebugPrintf("KemAlign\n");
    Basis b = NegatedDirections(fx, fy, fz, ux, uy, uz);
    if (b.f[0] == 0.0f && b.f[1] == 0.0f && b.f[2] == 0.0f) {
        b.f[2] = 1.0f;
    }
    if (b.u[0] == 0.0f && b.u[1] == 0.0f && b.u[2] == 0.0f) {
        b.u[1] = 1.0f;
    }
    // Both crosses are taken before normalising; up comes from the unnormalised right, which
    // points the same way, so the axes match AlignBasis up to rounding.
    CrossProduct(b.f, b.u, b.r);
    CrossProduct(b.f, b.r, b.u);
    NormaliseVector(b.r);
    NormaliseVector(b.u);
    NormaliseVector(b.f);
    SetRows(out, b.r, b.u, b.f);
}

void KemAlignCamera2F(Mtx* out, float fx, float fy, float fz, float ux, float uy, float uz)
{
    DebugPrintf("KemAlignCamera2F\n");
    Basis b = NegatedDirections(fx, fy, fz, ux, uy, uz);
    // Plain Cross with no zero fallbacks, so a zero forward, a zero up, or parallel ones give
    // non-finite axes after normalising.
    Cross(b.f, b.u, b.r);
    Cross(b.f, b.r, b.u);
    NormaliseVector(b.r);
    NormaliseVector(b.u);
    NormaliseVector(b.f);
    SetRows(out, b.r, b.u, b.f);
    // The rows are copied first because TransposeRotation does nothing when in and out are the
    // same.
    Mtx rows = *out;
    TransposeRotation(&rows, out);
    // TransposeRotation zeroed m[15].
    out->m[15] = 1.0f;
}

void KemAlignCamera(Mtx* out, float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy,
                    float uz)
{
    DebugPrintf("KemAlignCamera\n");
    Mtx translate;
    MatTranslate(&translate, ex, ey, ez);
    // The direction from eye to target, with its z negated.
    float d[3] = {tx - ex, ty - ey, -(tz - ez)};
    float up[3] = {ux, uy, uz};
    float r[3], u[3];
    // right = d x up, then up = right x d, so up is orthogonal to d whatever the given up was.
    Cross(d, up, r);
    Cross(r, d, u);
    NormaliseVector(r);
    NormaliseVector(u);
    NormaliseVector(d);
    // mended: the rotation is handed to MatCatL as a float matrix; written as
    // console fixed-point words it would be read back as meaningless floats.
    Mtx rotation;
    SetRows(&rotation, r, u, d);
    MatCatL(&rotation, &translate, out);
}

void Normalise3InPlace(float v[3])
{
    // The length is taken in float, and only an exact zero returns early, so a very short vector
    // is still divided.
    float length = std::sqrt(Dot3(v, v));
    if (length == 0.0f)
        return;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
}
