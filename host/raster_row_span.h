// Span loops for states the menus draw most, each giving every pixel what
// the general loops give it. The one-pixel width keeps to the general loops,
// so they stay the reference the others are held to.
//
// Included by raster.cpp inside its own namespace, after the one-pixel
// helpers; no include guard, on purpose.

// Whether fog leaves a triangle's colours as they are: a fog factor of 255
// at every corner is 255 at every pixel, and (c x 255 + 255) >> 8 gives
// back every channel c from 0 to 255. Its pixels are then those of the
// loop without fog.
bool FogLeavesColour(const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c)
{
    return (a.specular >> 24) == 255 && (b.specular >> 24) == 255 && (c.specular >> 24) == 255;
}

// The widest texture the row-mix loop keeps the columns of; wider ones
// (none the devices offer) take the general loops.
constexpr int kMaxRowMixWidth = 4096;

// The row-mix loop serves a bilinear texture that only slides along the
// row: 1/w, the second texture coordinate, the vertex colour and the fog
// factor the same all along the span, no colour key, no blending (a menu's
// backdrop, a texture stretched over the screen). Both texel rows a pixel
// mixes are then those of every pixel of the span, so each column of the
// texture is mixed down once for the span rather than twice for each pixel,
// and the colour and fog are worked out once. Each pixel is what ShadePixel
// gives it: the same float steps, the same roundings, in the same order.
//
template <SpanWidth W, bool Fog, ZMode Z>
void DrawRowMixSpan(const SpanContext& c, uint16_t* color, float* depth, int count, SpanValues v,
                    const SpanValues& d)
{
    const Sampler& s = c.sampler;
    // A span much shorter than a texture row would mix more columns than it
    // reads.
    if (count * 2 < s.width) {
        DrawSpan<true, true, Fog, false, Z>(c, color, depth, count, v, d);
        return;
    }
    // As SampleLinear, for the row every pixel of the span reads.
    const float w = 1.0f / v.q;
    const int64_t fy = TexelFixed(v.t * w * s.fheight) - 32768;
    const auto wy = static_cast<uint16_t>((fy >> 8) & 0xFF);
    const int64_t iy = fy >> 16;
    const auto rowAt = [&s](int64_t y) {
        return s.argb +
               static_cast<size_t>(Address(y, s.height, s.maskV, s.clampV)) * static_cast<size_t>(s.width);
    };
    const uint32_t* row0 = rowAt(iy);
    const uint32_t* row1 = rowAt(iy + 1);
    // A mixed channel is at most 255: a column packs back into one texel.
    thread_local uint32_t columns[kMaxRowMixWidth];
    for (int x = 0; x < s.width; ++x) {
        U16x4 mixed = (Lanes(row0[x]) * static_cast<uint16_t>(256 - wy) + Lanes(row1[x]) * wy) >> 8;
        U8x4 bytes = __builtin_convertvector(mixed, U8x4);
        std::memcpy(&columns[x], &bytes, sizeof(bytes));
    }
    // As SourceColour, for the colour and fog every pixel of the span has.
    I32x4 whole = v.color >> 16;
    whole = whole < 0 ? 0 : whole;
    whole = whole > 255 ? 255 : whole;
    const U16x4 vertex = __builtin_convertvector(whole, U16x4);
    const auto f = static_cast<uint16_t>(Clamp255(v.f >> 16));
    const U16x4 fogPart = c.fog * static_cast<uint16_t>(255 - f);
    t_counts.rowMixed += count;

    const RowMixRow shared = {columns,
                              {vertex[0], vertex[1], vertex[2], vertex[3]},
                              f,
                              {fogPart[0], fogPart[1], fogPart[2], fogPart[3]},
                              w};
    int i = W == SpanWidth::Avx2 ? RowMixGroupsAvx2<Fog, Z>(c, shared, color, depth, count, v, d)
                                 : RowMixGroupsSse2<Fog, Z>(c, shared, color, depth, count, v, d);
    for (; i < count; ++i) {
        float z = ClampDepth(v.z);
        if (Z == ZMode::Off || DepthPasses(c.zPasses, z, depth[i])) {
            int64_t fx = TexelFixed(v.s * w * s.fwidth) - 32768;
            auto wx = static_cast<uint16_t>((fx >> 8) & 0xFF);
            int64_t ix = fx >> 16;
            U16x4 left = Lanes(columns[Address(ix, s.width, s.maskU, s.clampU)]);
            U16x4 right = Lanes(columns[Address(ix + 1, s.width, s.maskU, s.clampU)]);
            U16x4 texel = (left * static_cast<uint16_t>(256 - wx) + right * wx) >> 8;
            // Blending is off, so the alpha lane is never read.
            U16x4 out = Modulate(vertex, texel);
            if constexpr (Fog) {
                out = (out * f + fogPart + 255) >> 8;
            }
            color[i] = Pack565(out);
            if constexpr (Z == ZMode::TestWrite) {
                depth[i] = z;
            }
        }
        if constexpr (Z != ZMode::Off) {
            v.z += d.z;
        }
        v.s += d.s;
    }
}

template <SpanWidth W, bool Fog>
constexpr std::array<SpanFn, 3> kRowMixByZ = {DrawRowMixSpan<W, Fog, ZMode::Off>,
                                              DrawRowMixSpan<W, Fog, ZMode::TestWrite>,
                                              DrawRowMixSpan<W, Fog, ZMode::TestOnly>};
template <SpanWidth W>
constexpr std::array<std::array<SpanFn, 3>, 2> kRowMixByFog = {kRowMixByZ<W, false>, kRowMixByZ<W, true>};

// The row-mix loop for a walk whose general loop is `span` and whose steps
// are `step`, or null when it does not serve it.
SpanFn RowMixFor(const CallState& call, SpanFn span, const SpanValues& step)
{
    const Sampler& s = call.context.sampler;
    // Owned pixels (raster_visibility.h) keep to the general loops.
    if (call.z >= kRowMixByZ<SpanWidth::Sse2, false>.size()) {
        return nullptr;
    }
    if (call.width == static_cast<size_t>(SpanWidth::OnePixel) || !call.textured || s.keyed ||
        s.width > kMaxRowMixWidth || step.q != 0.0f || step.t != 0.0f || step.color[0] != 0 ||
        step.color[1] != 0 || step.color[2] != 0 || step.color[3] != 0) {
        return nullptr;
    }
    // Bilinear, without blending, with or without fog.
    for (size_t fog = 0; fog < 2; ++fog) {
        if (span == kSpans[call.width][2][fog][0][call.z] && (fog == 0 || step.f == 0)) {
            return call.width == static_cast<size_t>(SpanWidth::Avx2)
                       ? kRowMixByFog<SpanWidth::Avx2>[fog][call.z]
                       : kRowMixByFog<SpanWidth::Sse2>[fog][call.z];
        }
    }
    return nullptr;
}
