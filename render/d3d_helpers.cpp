/*
 * Wraps Direct3D material and light objects and supplies the renderer's matrix and vector
 * arithmetic. Matrices follow the row-vector convention: a point is a row multiplied on the left
 * and translation sits in row 3. MatrixMult(a, b) returns b × a, so the product applies b first,
 * then a. ViewMatrix, FromAxes and Rotation build on this order, and TransformVector and
 * TransformNormal apply the results with a divide by w.
 */
#include "render/d3d_helpers.h"
#include "render/random15.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

float Dot(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero-length vector divides by zero and gives non-finite components.
D3DVECTOR Normalise(const D3DVECTOR& v)
{
    return VectorDivide(v, std::sqrt(SquaredLength(v)));
}

// Rows 0 to 2 hold the axes as columns 0, 1 and 2; row 3 the translation.
D3DMATRIX FromAxes(const D3DVECTOR& position, const D3DVECTOR& right, const D3DVECTOR& up,
                   const D3DVECTOR& view)
{
    // Column c holds axis c and row 3 its negated dot with position, so a point p maps to each
    // axis dotted with p − position: e.g. position (0,0,5), view (0,0,1) and point (0,0,8) give z
    // = 8 − 5 = 3.
    D3DMATRIX m;
    IdentityMatrix(m);
    const D3DVECTOR* axes[3] = {&right, &up, &view};
    for (int column = 0; column < 3; ++column) {
        m.m[0][column] = axes[column]->x;
        m.m[1][column] = axes[column]->y;
        m.m[2][column] = axes[column]->z;
        m.m[3][column] = -Dot(*axes[column], position);
    }
    return m;
}

// Rotates within the plane of axes first and second; sign reverses the sense. E.g. RotateZ(π/2)
// takes the row vector (1,0,0) to (0,−1,0).
D3DMATRIX Rotation(int first, int second, float angle, float sign)
{
    D3DMATRIX m;
    IdentityMatrix(m);
    float c = std::cos(angle);
    float s = std::sin(angle);
    m.m[first][first] = c;
    m.m[first][second] = -sign * s;
    m.m[second][first] = sign * s;
    m.m[second][second] = c;
    return m;
}

}  // namespace

D3DMaterialObject::D3DMaterialObject(IDirect3D2* direct3D, IDirect3DDevice2* device)
{
    // Direct3D checks dwSize against the structure it expects.
    description.dwSize = sizeof(D3DMATERIAL);
    description.diffuse.a = 1.0f;
    description.dwRampSize = 16;
    changed = 1;
    // The remaining Direct3D calls run only when a material exists; the handle identifies it to
    // the device.
    if (direct3D)
        direct3D->CreateMaterial(&material);
    if (material) {
        material->SetMaterial(&description);
        material->GetHandle(device, &handle);
    }
    // changed was set above, so Apply pushes the description and clears the flag.
    Apply();
}

D3DMaterialObject::~D3DMaterialObject()
{
    if (material)
        material->Release();
}

// Sends the description only when changed is set: a caller that edits description must set
// changed, or the edit stays local.
void D3DMaterialObject::Apply()
{
    if (!changed)
        return;
    if (material)
        material->SetMaterial(&description);
    changed = 0;
}

// Sets up an active light with constant attenuation 1, so brightness does not fall with distance.
// The range is the square root of FLT_MAX, so its square is still a finite float. Nothing is sent
// to Direct3D here; changed marks the description as pending.
D3DLightObject::D3DLightObject(IDirect3D2* direct3D)
{
    description.dwSize = sizeof(D3DLIGHT2);
    if (direct3D)
        direct3D->CreateLight(&light);
    changed = 1;
    description.dvAttenuation0 = 1.0f;
    description.dvAttenuation1 = 0.0f;
    description.dvAttenuation2 = 0.0f;
    description.dvRange = std::sqrt(FLT_MAX);
    description.dvFalloff = 1.0f;
    description.dwFlags = D3DLIGHT_ACTIVE;
}

D3DLightObject::~D3DLightObject()
{
    if (light)
        light->Release();
}

// Each factory returns a new object that the caller owns and must delete. It sets the
// type-specific fields over the constructor's defaults.
D3DLightObject* D3DLightObject::MakePoint(IDirect3D2* direct3D, D3DCOLORVALUE colour, D3DVECTOR position)
{
    auto* object = new D3DLightObject(direct3D);
    object->description.dltType = D3DLIGHT_POINT;
    object->description.dcvColor = colour;
    object->description.dvPosition = position;
    object->changed = 1;
    return object;
}

D3DLightObject* D3DLightObject::MakeSpot(IDirect3D2* direct3D, D3DCOLORVALUE colour, D3DVECTOR position,
                                         D3DVECTOR direction, D3DVALUE theta, D3DVALUE phi)
{
    auto* object = new D3DLightObject(direct3D);
    object->description.dltType = D3DLIGHT_SPOT;
    object->description.dcvColor = colour;
    object->description.dvPosition = position;
    object->description.dvDirection = direction;
    // Direct3D reads theta as the inner cone angle and phi as the outer one.
    object->description.dvTheta = theta;
    object->description.dvPhi = phi;
    object->changed = 1;
    return object;
}

D3DLightObject* D3DLightObject::MakeDirectional(IDirect3D2* direct3D, D3DCOLORVALUE colour,
                                                D3DVECTOR direction)
{
    auto* object = new D3DLightObject(direct3D);
    object->description.dltType = D3DLIGHT_DIRECTIONAL;
    object->description.dcvColor = colour;
    object->description.dvDirection = direction;
    object->changed = 1;
    return object;
}

D3DLightObject* D3DLightObject::MakeParallelPoint(IDirect3D2* direct3D, D3DCOLORVALUE colour,
                                                  D3DVECTOR position)
{
    auto* object = new D3DLightObject(direct3D);
    object->description.dltType = D3DLIGHT_PARALLELPOINT;
    object->description.dcvColor = colour;
    object->description.dvPosition = position;
    object->changed = 1;
    return object;
}

float D3DRandom()
{
    // mended: the C library's rand reaches 2^31 - 1 here, not 32767; an
    // explicit 15-bit generator keeps the number within 0..1.
    return static_cast<float>(Random15() / 32767.0);
}

void ZeroMatrix(D3DMATRIX& m)
{
    m = {};
}

void IdentityMatrix(D3DMATRIX& m)
{
    m = {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
}

D3DMATRIX ProjectionMatrix(float nearPlane, float farPlane, float fov)
{
    // Both x and y scale by cos(fov/2), and w takes s·z, so after the divide x' = x·cot(fov/2)/z.
    float c = std::cos(fov * 0.5f);
    float s = std::sin(fov * 0.5f);
    float q = s / (1.0f - nearPlane / farPlane);
    D3DMATRIX m{};
    m.m[0][0] = c;
    m.m[1][1] = c;
    m.m[2][2] = q;
    m.m[2][3] = s;
    // Depth becomes q(z − near)/(s·z): 0 at z = near, and at z = far it is s·far/(far − near) ×
    // (far − near)/(s·far) = 1.
    m.m[3][2] = -q * nearPlane;
    return m;
}

D3DMATRIX RotateX(float angle)
{
    return Rotation(1, 2, angle, 1.0f);
}

D3DMATRIX RotateY(float angle)
{
    // Element 2 holds +sin and element 8 -sin: the opposite sense of X and Z.
    return Rotation(0, 2, angle, -1.0f);
}

D3DMATRIX RotateZ(float angle)
{
    return Rotation(0, 1, angle, 1.0f);
}

D3DMATRIX TranslateMatrix(float x, float y, float z)
{
    D3DMATRIX m;
    IdentityMatrix(m);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

D3DMATRIX TranslateMatrix(const D3DVECTOR& v)
{
    return TranslateMatrix(v.x, v.y, v.z);
}

D3DMATRIX ScaleMatrix(float s)
{
    return ScaleMatrix(s, s, s);
}

D3DMATRIX ScaleMatrix(float sx, float sy, float sz)
{
    D3DMATRIX m{};
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    m.m[2][2] = sz;
    m.m[3][3] = 1.0f;
    return m;
}

D3DMATRIX ScaleMatrix(const D3DVECTOR& v)
{
    return ScaleMatrix(v.x, v.y, v.z);
}

D3DMATRIX MatrixMult(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX out{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 4; ++k)
                out.m[i][j] += b.m[i][k] * a.m[k][j];
        }
    }
    return out;
}

D3DMATRIX TransposeMatrix(const D3DMATRIX& m)
{
    D3DMATRIX out;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = m.m[j][i];
    }
    return out;
}

// LU decomposition with partial pivoting in double precision. Only an exactly zero pivot counts as
// singular and returns the all-zero matrix.
D3DMATRIX MatrixInverse(const D3DMATRIX& m)
{
    double lu[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            lu[i][j] = m.m[i][j];
    }
    // order[r] is the original row now at position r after pivot swaps.
    int order[4] = {0, 1, 2, 3};
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row) {
            if (std::fabs(lu[row][column]) > std::fabs(lu[pivot][column]))
                pivot = row;
        }
        if (lu[pivot][column] == 0.0)
            return D3DMATRIX{};  // singular: no inverse
        if (pivot != column) {
            std::swap(lu[pivot], lu[column]);
            std::swap(order[pivot], order[column]);
        }
        for (int row = column + 1; row < 4; ++row) {
            lu[row][column] /= lu[column][column];
            for (int k = column + 1; k < 4; ++k)
                lu[row][k] -= lu[row][column] * lu[column][k];
        }
    }
    D3DMATRIX inverse{};
    for (int unit = 0; unit < 4; ++unit) {
        double x[4];
        for (int row = 0; row < 4; ++row) {
            // The permuted right-hand side has a 1 where the original row order[row] is unit. The
            // forward pass uses L's implied unit diagonal, and the back pass divides by U's
            // diagonal.
            double sum = order[row] == unit ? 1.0 : 0.0;
            for (int k = 0; k < row; ++k)
                sum -= lu[row][k] * x[k];
            x[row] = sum;
        }
        for (int row = 3; row >= 0; --row) {
            for (int k = row + 1; k < 4; ++k)
                x[row] -= lu[row][k] * x[k];
            x[row] /= lu[row][row];
        }
        for (int row = 0; row < 4; ++row)
            inverse.m[row][unit] = static_cast<float>(x[row]);
    }
    return inverse;
}

D3DVECTOR TransformVector(const D3DVECTOR& v, const D3DMATRIX& m)
{
    float t[4];
    for (int j = 0; j < 4; ++j)
        t[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + m.m[3][j];
    // Treats v as (x, y, z, 1) and divides by w; a w of 0 gives non-finite components.
    return {t[0] / t[3], t[1] / t[3], t[2] / t[3]};
}

D3DVECTOR TransformNormal(const D3DVECTOR& v, const D3DMATRIX& m)
{
    // The inverse transpose keeps normals perpendicular to surfaces under non-uniform scale. A
    // singular m gives the zero matrix and so NaN components.
    return TransformVector(v, TransposeMatrix(MatrixInverse(m)));
}

D3DMATRIX ViewMatrix(const D3DVECTOR& from, const D3DVECTOR& at, const D3DVECTOR& worldUp, float roll)
{
    D3DVECTOR view = Normalise({at.x - from.x, at.y - from.y, at.z - from.z});
    // e.g. worldUp (0,1,0) and view (0,0,1) give right (1,0,0). A worldUp parallel to view gives a
    // zero cross product and NaN axes.
    D3DVECTOR right = Normalise(Cross(worldUp, view));
    D3DVECTOR up = Normalise(Cross(view, right));
    D3DMATRIX m = FromAxes(from, right, up, view);
    if (roll != 0.0f)
        m = MatrixMult(RotateZ(-roll), m);
    return m;
}

D3DMATRIX ViewMatrixFromAxes(const D3DVECTOR& position, const D3DVECTOR& view, const D3DVECTOR& right,
                             const D3DVECTOR& up)
{
    // The axes are normalised but not made perpendicular, so the caller must pass an orthogonal
    // set. Note the argument order view, right, up against FromAxes' right, up, view.
    return FromAxes(position, Normalise(right), Normalise(up), Normalise(view));
}

D3DVECTOR VectorDivide(const D3DVECTOR& v, float s)
{
    // A zero divisor gives infinite or NaN components.
    return {v.x / s, v.y / s, v.z / s};
}

float SquaredLength(const D3DVECTOR& v)
{
    return Dot(v, v);
}
