// Small helpers beside the window object: wrappers that own one Direct3D
// material or light, a random number in 0..1, and D3DMATRIX utilities
// (row-major, row vectors, translation in elements 12 to 14).
#pragma once

#include "host/d3d.h"

// One Direct3D material; its description is applied when first made.
class D3DMaterialObject {
public:
    D3DMaterialObject(IDirect3D2* direct3D, IDirect3DDevice2* device);
    ~D3DMaterialObject();
    D3DMaterialObject(const D3DMaterialObject&) = delete;
    D3DMaterialObject& operator=(const D3DMaterialObject&) = delete;

    // Applies the description when it changed since it was last applied.
    void Apply();

    D3DMATERIAL description{};
    D3DMATERIALHANDLE handle = 0;
    IDirect3DMaterial2* material = nullptr;
    DWORD changed = 0;
};

// One Direct3D light; the typed constructors fill its kind.
class D3DLightObject {
public:
    explicit D3DLightObject(IDirect3D2* direct3D);
    ~D3DLightObject();
    D3DLightObject(const D3DLightObject&) = delete;
    D3DLightObject& operator=(const D3DLightObject&) = delete;

    static D3DLightObject* MakePoint(IDirect3D2* direct3D, D3DCOLORVALUE colour, D3DVECTOR position);
    static D3DLightObject* MakeSpot(IDirect3D2* direct3D, D3DCOLORVALUE colour, D3DVECTOR position,
                                    D3DVECTOR direction, D3DVALUE theta, D3DVALUE phi);
    static D3DLightObject* MakeDirectional(IDirect3D2* direct3D, D3DCOLORVALUE colour, D3DVECTOR direction);
    static D3DLightObject* MakeParallelPoint(IDirect3D2* direct3D, D3DCOLORVALUE colour, D3DVECTOR position);

    D3DLIGHT2 description{};
    IDirect3DLight* light = nullptr;
    DWORD changed = 0;
};

// A pseudo-random number from 0.0 to 1.0.
float D3DRandom();

void ZeroMatrix(D3DMATRIX& m);
void IdentityMatrix(D3DMATRIX& m);
D3DMATRIX ProjectionMatrix(float nearPlane, float farPlane, float fov);
D3DMATRIX RotateX(float angle);
D3DMATRIX RotateY(float angle);
D3DMATRIX RotateZ(float angle);
D3DMATRIX TranslateMatrix(float x, float y, float z);
D3DMATRIX TranslateMatrix(const D3DVECTOR& v);
D3DMATRIX ScaleMatrix(float s);
D3DMATRIX ScaleMatrix(float sx, float sy, float sz);
D3DMATRIX ScaleMatrix(const D3DVECTOR& v);
// b · a: out[i][j] = sum over k of b[i][k] · a[k][j].
D3DMATRIX MatrixMult(const D3DMATRIX& a, const D3DMATRIX& b);
D3DMATRIX TransposeMatrix(const D3DMATRIX& m);
// By LU decomposition with partial pivoting; a singular matrix gives the
// zero matrix.
D3DMATRIX MatrixInverse(const D3DMATRIX& m);
D3DVECTOR TransformVector(const D3DVECTOR& v, const D3DMATRIX& m);
D3DVECTOR TransformNormal(const D3DVECTOR& v, const D3DMATRIX& m);
D3DMATRIX ViewMatrix(const D3DVECTOR& from, const D3DVECTOR& at, const D3DVECTOR& worldUp, float roll);
D3DMATRIX ViewMatrixFromAxes(const D3DVECTOR& position, const D3DVECTOR& view, const D3DVECTOR& right,
                             const D3DVECTOR& up);

D3DVECTOR VectorDivide(const D3DVECTOR& v, float s);
float SquaredLength(const D3DVECTOR& v);
