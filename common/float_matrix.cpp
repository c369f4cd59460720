/*
 * Builds 4x4 float matrices for transforms, views and projections, and applies them to points.
 * Each builder writes a float array; its Mtx twin builds into a local array and copies it out with
 * MatF2L. Both look-at builders derive right, up and look axes through BuildViewAxes and lay them
 * out with WriteView, so the reflection variant's look-at record matches its matrix. The
 * perspective builder converts its angle in double rather than with kDegToRad.
 */
#include "common/float_matrix.h"

#include "console/debug_print.h"

#include <cmath>
#include <cstring>

namespace {

// Degree factor of the perspective builder, which keeps its own double.
constexpr double kPerspectiveDegToRad = 0.017453292222222222;

// Element (row, column) of a float matrix.
inline float& At(float mf[16], int row, int col)
{
    // Row-major indexing: (3, 0) is element 12, the x translation under row vectors.
    return mf[row * 4 + col];
}

inline float At(const float mf[16], int row, int col)
{
    return mf[row * 4 + col];
}

// Direction component to a look-at byte: 128 is held to 127, negative values
// wrap into two's complement.
int8_t LookAtByte(float d)
{
    // mended: an up vector too short to normalise gave an axis of minus
    // infinity, whose conversion to an integer is undefined; it now stores
    // -128, as -1 does (a not-a-number still stores 127).
    double v = std::fmax(std::fmin(d * 128.0, 127.0), -128.0);
    // The value is clamped before the conversion, which truncates towards zero: 0.5 gives 64, 1.0
    // gives 128 held to 127, and -1.0 gives -128.
    return static_cast<int8_t>(static_cast<int>(v));
}

void SetLookAtEntry(LookAtEntry* e, uint8_t r, uint8_t g, uint8_t b, float dx, float dy, float dz)
{
    e->colour[0] = e->colourCopy[0] = r;
    e->colour[1] = e->colourCopy[1] = g;
    e->colour[2] = e->colourCopy[2] = b;
    e->pad0 = e->pad1 = 0;
    e->direction[0] = LookAtByte(dx);
    e->direction[1] = LookAtByte(dy);
    e->direction[2] = LookAtByte(dz);
}

// The axes of a view matrix: right, up and look (the look axis points from the
// target back to the eye).
struct ViewAxes {
    float r[3], u[3], l[3];
};

ViewAxes BuildViewAxes(float xEye, float yEye, float zEye, float xAt, float yAt, float zAt, float xUp,
                       float yUp, float zUp)
{
    ViewAxes a;
    a.l[0] = xAt - xEye;
    a.l[1] = yAt - yEye;
    a.l[2] = zAt - zEye;
    // The negative reciprocal length both normalises and flips the vector: an eye at (0,0,5) with
    // the target at the origin gives (0,0,-5) times -1/5, so l = (0,0,1).
    float len = -1.0f / std::sqrt(a.l[0] * a.l[0] + a.l[1] * a.l[1] + a.l[2] * a.l[2]);
    a.l[0] *= len;
    a.l[1] *= len;
    a.l[2] *= len;

    // Right is up crossed with look: up (0,1,0) and l (0,0,1) give r = (1,0,0).
    a.r[0] = yUp * a.l[2] - zUp * a.l[1];
    a.r[1] = zUp * a.l[0] - xUp * a.l[2];
    a.r[2] = xUp * a.l[1] - yUp * a.l[0];
    len = 1.0f / std::sqrt(a.r[0] * a.r[0] + a.r[1] * a.r[1] + a.r[2] * a.r[2]);
    a.r[0] *= len;
    a.r[1] *= len;
    a.r[2] *= len;

    // Up is rebuilt as look crossed with right, so it is perpendicular to both even when the given
    // up vector was not; the example gives u = (0,1,0).
    a.u[0] = a.l[1] * a.r[2] - a.l[2] * a.r[1];
    a.u[1] = a.l[2] * a.r[0] - a.l[0] * a.r[2];
    a.u[2] = a.l[0] * a.r[1] - a.l[1] * a.r[0];
    len = 1.0f / std::sqrt(a.u[0] * a.u[0] + a.u[1] * a.u[1] + a.u[2] * a.u[2]);
    a.u[0] *= len;
    a.u[1] *= len;
    a.u[2] *= len;
    return a;
}

void WriteView(float mf[16], const ViewAxes& a, float xEye, float yEye, float zEye)
{
    // The axes go into columns, so a row vector times the matrix yields its dot products with
    // right, up and look.
    for (int row = 0; row < 3; ++row) {
        At(mf, row, 0) = a.r[row];
        At(mf, row, 1) = a.u[row];
        At(mf, row, 2) = a.l[row];
        At(mf, row, 3) = 0.0f;
    }
    // The last row holds minus the eye's projection on each axis, which sends the eye to the
    // origin: with eye (0,0,5) and l (0,0,1), element 14 is -5 and the eye's z becomes 5 - 5 = 0.
    At(mf, 3, 0) = -(xEye * a.r[0] + yEye * a.r[1] + zEye * a.r[2]);
    At(mf, 3, 1) = -(xEye * a.u[0] + yEye * a.u[1] + zEye * a.u[2]);
    At(mf, 3, 2) = -(xEye * a.l[0] + yEye * a.l[1] + zEye * a.l[2]);
    At(mf, 3, 3) = 1.0f;
}

}  // namespace

float SinF(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

float CosF(float angle)
{
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

void MatIdentF(float mf[16])
{
    for (int i = 0; i < 16; ++i) {
        mf[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

void MatIdent(Mtx* m)
{
    float mf[16];
    MatIdentF(mf);
    MatF2L(mf, m);
}

void MatTranslateF(float mf[16], float x, float y, float z)
{
    MatIdentF(mf);
    mf[12] = x;
    mf[13] = y;
    mf[14] = z;
}

void MatTranslate(Mtx* m, float x, float y, float z)
{
    float mf[16];
    MatTranslateF(mf, x, y, z);
    MatF2L(mf, m);
}

void MatScaleF(float mf[16], float x, float y, float z)
{
    MatIdentF(mf);
    mf[0] = x;
    mf[5] = y;
    mf[10] = z;
}

void MatScale(Mtx* m, float x, float y, float z)
{
    float mf[16];
    MatScaleF(mf, x, y, z);
    MatF2L(mf, m);
}

void MatCatF(const float a[16], const float b[16], float r[16])
{
    // Products go to t and are copied out only at the end, which lets r be the same array as a or
    // b.
    float t[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += At(a, i, k) * At(b, k, j);
            }
            At(t, i, j) = sum;
        }
    }
    std::memcpy(r, t, sizeof t);
}

void MatCatL(const Mtx* a, const Mtx* b, Mtx* r)
{
    float fa[16], fb[16], fr[16];
    MatL2F(fa, a);
    MatL2F(fb, b);
    MatCatF(fa, fb, fr);
    MatF2L(fr, r);
}

void MatF2L(const float mf[16], Mtx* m)
{
    for (int i = 0; i < 16; ++i) {
        m->m[i] = mf[i];
    }
}

void MatL2F(float mf[16], const Mtx* m)
{
    for (int i = 0; i < 16; ++i) {
        mf[i] = m->m[i];
    }
}

void MatPositionF(float mf[16], float r, float p, float h, float s, float x, float y, float z)
{
    float sr = SinF(kDegToRad * r), cr = CosF(kDegToRad * r);
    float sp = SinF(kDegToRad * p), cp = CosF(kDegToRad * p);
    float sh = SinF(kDegToRad * h), ch = CosF(kDegToRad * h);

    // Rows 0 to 2 are the images of the x, y and z axes, each scaled by s. With h = 90 and r = p =
    // 0, ch = 0 and sh = 1, so row 0 is (0, 1, 0) and x turns to y.
    At(mf, 0, 0) = ch * cp * s;
    At(mf, 0, 1) = cp * sh * s;
    At(mf, 0, 2) = -sp * s;
    At(mf, 0, 3) = 0.0f;
    At(mf, 1, 0) = (ch * sp * sr - cr * sh) * s;
    At(mf, 1, 1) = (sh * sp * sr + ch * cr) * s;
    At(mf, 1, 2) = cp * sr * s;
    At(mf, 1, 3) = 0.0f;
    At(mf, 2, 0) = (sh * sr + sp * ch * cr) * s;
    At(mf, 2, 1) = (sp * cr * sh - ch * sr) * s;
    At(mf, 2, 2) = cp * cr * s;
    At(mf, 2, 3) = 0.0f;
    At(mf, 3, 0) = x;
    At(mf, 3, 1) = y;
    At(mf, 3, 2) = z;
    At(mf, 3, 3) = 1.0f;
}

void MatPosition(Mtx* m, float r, float p, float h, float s, float x, float y, float z)
{
    float mf[16];
    MatPositionF(mf, r, p, h, s, x, y, z);
    MatF2L(mf, m);
}

void MatRotateRPYF(float mf[16], float r, float p, float h)
{
    MatPositionF(mf, r, p, h, 1.0f, 0.0f, 0.0f, 0.0f);
}

void MatRotateRPY(Mtx* m, float r, float p, float h)
{
    float mf[16];
    MatRotateRPYF(mf, r, p, h);
    MatF2L(mf, m);
}

void MatRotateF(float mf[16], float a, float x, float y, float z)
{
    VecNormalize(&x, &y, &z);
    float c = CosF(kDegToRad * a);
    float s = SinF(kDegToRad * a);
    // k = 1 - cos weights the axis products; s times an axis component gives the skew terms.
    float k = 1.0f - c;

    MatIdentF(mf);
    // With axis (0,0,1) and a = 90, c = 0 and s = 1: element (0,1) = s * z = 1 and (1,0) = -1, so
    // x goes to y and y to -x.
    At(mf, 0, 0) = (1.0f - x * x) * c + x * x;
    At(mf, 1, 1) = (1.0f - y * y) * c + y * y;
    At(mf, 2, 2) = (1.0f - z * z) * c + z * z;
    At(mf, 0, 1) = k * x * y + s * z;
    At(mf, 1, 0) = k * x * y - s * z;
    At(mf, 0, 2) = x * k * z - s * y;
    At(mf, 2, 0) = x * k * z + s * y;
    At(mf, 1, 2) = y * k * z + s * x;
    At(mf, 2, 1) = y * k * z - s * x;
}

void MatRotate(Mtx* m, float a, float x, float y, float z)
{
    float mf[16];
    MatRotateF(mf, a, x, y, z);
    MatF2L(mf, m);
}

void MatAlignF(float mf[16], float a, float x, float y, float z)
{
    MatIdentF(mf);
    VecNormalize(&x, &y, &z);
    float dx = x, dy = y, dz = z;
    float s = SinF(kDegToRad * a);
    float c = CosF(kDegToRad * a);
    // h is the length of the unit direction's projection on the xz plane; a direction along y
    // gives h = 0, and the identity written above is returned.
    float h = std::sqrt(dz * dz + dx * dx);
    if (h == 0.0f) {
        return;
    }
    float q = 1.0f / h;
    // Row 2 is the negated unit direction; rows 0 and 1 are perpendicular to it and turned by a.
    // With a = 0 and direction (0,0,1), q = 1 and the rows are (-1,0,0), (0,1,0) and (0,0,-1).
    At(mf, 0, 0) = (-c * dz - s * dy * dx) * q;
    At(mf, 1, 0) = (s * dz - c * dy * dx) * q;
    At(mf, 2, 0) = -dx;
    At(mf, 0, 1) = h * s;
    At(mf, 1, 1) = h * c;
    At(mf, 2, 1) = -dy;
    At(mf, 0, 2) = (c * dx - dy * s * dz) * q;
    At(mf, 1, 2) = (-s * dx - dy * c * dz) * q;
    At(mf, 2, 2) = -dz;
}

void MatAlign(Mtx* m, float a, float x, float y, float z)
{
    float mf[16];
    MatAlignF(mf, a, x, y, z);
    MatF2L(mf, m);
}

void MatLookAtF(float mf[16], float xEye, float yEye, float zEye, float xAt, float yAt, float zAt, float xUp,
                float yUp, float zUp)
{
    ViewAxes axes = BuildViewAxes(xEye, yEye, zEye, xAt, yAt, zAt, xUp, yUp, zUp);
    WriteView(mf, axes, xEye, yEye, zEye);
}

void MatLookAt(Mtx* m, float xEye, float yEye, float zEye, float xAt, float yAt, float zAt, float xUp,
               float yUp, float zUp)
{
    // Only reports a zero up vector; the matrix is still built from it.
    if (xUp == 0.0f && yUp == 0.0f && zUp == 0.0f)
        DebugPrintf(" VPN==0!!\n");
    float mf[16];
    MatLookAtF(mf, xEye, yEye, zEye, xAt, yAt, zAt, xUp, yUp, zUp);
    MatF2L(mf, m);
}

void MatLookAtReflectF(float mf[16], LookAt* l, float xEye, float yEye, float zEye, float xAt, float yAt,
                       float zAt, float xUp, float yUp, float zUp)
{
    ViewAxes axes = BuildViewAxes(xEye, yEye, zEye, xAt, yAt, zAt, xUp, yUp, zUp);
    WriteView(mf, axes, xEye, yEye, zEye);
    // Entry 0 gets colour (0, 0, 0) and the right axis, entry 1 colour (0, 128, 0) and the up
    // axis, taken from the same axes as the matrix.
    SetLookAtEntry(&l->entry[0], 0, 0, 0, axes.r[0], axes.r[1], axes.r[2]);
    SetLookAtEntry(&l->entry[1], 0, 128, 0, axes.u[0], axes.u[1], axes.u[2]);
}

void MatLookAtReflect(Mtx* m, LookAt* l, float xEye, float yEye, float zEye, float xAt, float yAt, float zAt,
                      float xUp, float yUp, float zUp)
{
    float mf[16];
    MatLookAtReflectF(mf, l, xEye, yEye, zEye, xAt, yAt, zAt, xUp, yUp, zUp);
    MatF2L(mf, m);
}

void MatPerspectiveF(float mf[16], uint16_t* perspNorm, float fovy, float aspect, float zNear, float zFar,
                     float scale)
{
    MatIdentF(mf);
    // Half the field of view in radians; cos over sin of it is the cotangent, so fovy 90 gives 1.
    double half = fovy * kPerspectiveDegToRad * 0.5;
    float cot = static_cast<float>(std::cos(half) / std::sin(half));
    At(mf, 0, 0) = cot / aspect;
    At(mf, 1, 1) = cot;
    // Depth row: a point at z = -zNear gets z' = -zNear and, through element (2,3) = -1, w =
    // zNear, so z'/w = -1; a point at z = -zFar ends at +1.
    At(mf, 2, 2) = (zNear + zFar) / (zNear - zFar);
    At(mf, 2, 3) = -1.0f;
    At(mf, 3, 2) = 2.0f * zNear * zFar / (zNear - zFar);
    At(mf, 3, 3) = 0.0f;
    for (int i = 0; i < 16; ++i) {
        // All 16 elements are scaled, so x, y, z and w of a transformed point scale together.
        mf[i] *= scale;
    }

    if (perspNorm == nullptr) {
        return;
    }
    float sum = zNear + zFar;
    // Otherwise 131072 / (zNear + zFar), truncated: zNear 10 and zFar 1000 give 131072 / 1010 =
    // 129. A sum of 2 or less would give 65536 or more, or a negative value, so 65535 is stored
    // instead.
    if (sum <= 2.0f) {
        *perspNorm = 65535;
        return;
    }
    *perspNorm = static_cast<uint16_t>(static_cast<uint32_t>(131072.0 / sum));
    // Sums above 131072 truncate to 0, which is held to 1.
    if (*perspNorm == 0) {
        *perspNorm = 1;
    }
}

void MatPerspective(Mtx* m, uint16_t* perspNorm, float fovy, float aspect, float zNear, float zFar,
                    float scale)
{
    float mf[16];
    MatPerspectiveF(mf, perspNorm, fovy, aspect, zNear, zFar, scale);
    MatF2L(mf, m);
}

void MatOrthoF(float mf[16], float left, float right, float bottom, float top, float zNear, float zFar,
               float scale)
{
    MatIdentF(mf);
    // Maps left to -1 and right to +1: with left 0 and right 320, element (0,0) is 2/320 and (3,0)
    // is -1, so x = 320 lands on 1. The z terms map z = -zNear to -1 and z = -zFar to +1.
    At(mf, 0, 0) = 2.0f / (right - left);
    At(mf, 1, 1) = 2.0f / (top - bottom);
    At(mf, 2, 2) = -2.0f / (zFar - zNear);
    At(mf, 3, 0) = -(right + left) / (right - left);
    At(mf, 3, 1) = -(top + bottom) / (top - bottom);
    At(mf, 3, 2) = -(zFar + zNear) / (zFar - zNear);
    At(mf, 3, 3) = 1.0f;
    for (int i = 0; i < 16; ++i) {
        // Scale covers element 15 too, so the w of a transformed point equals scale.
        mf[i] *= scale;
    }
}

void MatOrtho(Mtx* m, float left, float right, float bottom, float top, float zNear, float zFar, float scale)
{
    float mf[16];
    MatOrthoF(mf, left, right, bottom, top, zNear, zFar, scale);
    MatF2L(mf, m);
}

void MatXFMF(const float mf[16], float x, float y, float z, float* ox, float* oy, float* oz)
{
    *ox = At(mf, 0, 0) * x + At(mf, 1, 0) * y + At(mf, 2, 0) * z + At(mf, 3, 0);
    *oy = At(mf, 0, 1) * x + At(mf, 1, 1) * y + At(mf, 2, 1) * z + At(mf, 3, 1);
    *oz = At(mf, 0, 2) * x + At(mf, 1, 2) * y + At(mf, 2, 2) * z + At(mf, 3, 2);
}

void MatXFML(const Mtx* m, float x, float y, float z, float* ox, float* oy, float* oz)
{
    MatXFMF(m->m, x, y, z, ox, oy, oz);
}

void VecNormalize(float* x, float* y, float* z)
{
    float k = 1.0f / std::sqrt(*x * *x + *y * *y + *z * *z);
    *x *= k;
    *y *= k;
    *z *= k;
}
