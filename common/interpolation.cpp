#include "common/interpolation.h"

#include "common/vector_math.h"

int32_t Lerp4096(int32_t a, int32_t b, int32_t t)
{
    // mended: the products are taken in 64 bits; in 32 bits they wrapped once
    // a value times t passed 2^31 (values beyond about 2^19). Results that did
    // not wrap are unchanged.
    int64_t sum = static_cast<int64_t>(b) * t + static_cast<int64_t>(a) * (4096 - static_cast<int64_t>(t));
    return static_cast<int32_t>(sum >> 12);
}

float LerpF4096(float a, float b, float t)
{
    double dt = t;
    return static_cast<float>((dt * b + a * (4096.0 - dt)) / 4096.0);
}

void BezierPoint(const float ctrl[12], float t, float out[3])
{
    for (int k = 0; k < 3; ++k) {
        float p[4] = {ctrl[k], ctrl[k + 3], ctrl[k + 6], ctrl[k + 9]};
        for (int round = 3; round > 0; --round) {
            for (int j = 0; j < round; ++j) {
                p[j] = (1.0f - t) * p[j] + t * p[j + 1];
            }
        }
        out[k] = p[0];
    }
}

namespace {

// Inner control point next to b: b moved towards c by |b - c| * scale along
// the blend of the directions a -> b and b -> c.
void TangentPoint(const float* a, const float b[3], const float c[3], float scale, float blend, float out[3])
{
    if (a == nullptr) {
        out[0] = b[0];
        out[1] = b[1];
        out[2] = b[2];
        return;
    }
    float d1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float d2[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    Normalise3DefaultZ(&d1[0], &d1[1], &d1[2]);
    Normalise3DefaultZ(&d2[0], &d2[1], &d2[2]);
    float d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = blend * d1[i] + (1.0f - blend) * d2[i];
    }
    Normalise3DefaultZ(&d[0], &d[1], &d[2]);
    float reach = static_cast<float>(Length3(b[0] - c[0], b[1] - c[1], b[2] - c[2])) * scale;
    for (int i = 0; i < 3; ++i) {
        out[i] = b[i] + d[i] * reach;
    }
}

}  // namespace

void BezierCurve(const float* previous, const float start[3], const float end[3], const float* next,
                 float startScale, float startBlend, float endScale, float endBlend, float* out, int count)
{
    float ctrl[12];
    for (int i = 0; i < 3; ++i) {
        ctrl[i] = start[i];
        ctrl[9 + i] = end[i];
    }
    TangentPoint(previous, start, end, startScale, startBlend, &ctrl[3]);
    TangentPoint(next, end, start, endScale, 1.0f - endBlend, &ctrl[6]);
    for (int i = 0; i < count; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(count - 1);
        BezierPoint(ctrl, t, &out[i * 3]);
    }
}
