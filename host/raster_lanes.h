// The eight-pixel span loop and its helpers, included by raster.cpp once
// for each instruction set it is built for, inside a namespace of its own
// and under that instruction set's target: every function here is built
// for the one instruction set, so no vector passes between code built for
// different ones, and none is handed by value at all (see raster.cpp, where
// the types and the one-pixel helpers are). No include guard, on purpose.

QUARNEL_ALWAYS_INLINE U16x8 Splat16(uint32_t v)
{
    auto h = static_cast<uint16_t>(v);
    return U16x8{h, h, h, h, h, h, h, h};
}

QUARNEL_ALWAYS_INLINE bool AnyLane(const I32x8& m)
{
    uint64_t w[4];
    std::memcpy(w, &m, sizeof(w));
    return (w[0] | w[1] | w[2] | w[3]) != 0;
}

// A 16.16 value stepped by `step` from lane to lane: lane k holds `first`
// plus k steps, wrapping as the one-pixel loop's additions wrap.
QUARNEL_ALWAYS_INLINE void Ramp(int32_t first, int32_t step, I32x8& lanes)
{
    U32x8 sum = static_cast<uint32_t>(first) + kLaneIndex * static_cast<uint32_t>(step);
    lanes = reinterpret_cast<I32x8&>(sum);
}

// Lane k of Ramp.
QUARNEL_ALWAYS_INLINE int32_t RampLane(int32_t first, int32_t step, int k)
{
    return static_cast<int32_t>(static_cast<uint32_t>(first) +
                                static_cast<uint32_t>(k) * static_cast<uint32_t>(step));
}

// A ramp's whole part, 0..255.
QUARNEL_ALWAYS_INLINE U16x8 RampChannel(int32_t first, int32_t step)
{
    I32x8 v;
    Ramp(first, step, v);
    v >>= 16;
    v = v < 0 ? 0 : v;
    v = v > 255 ? 255 : v;
    return __builtin_convertvector(v, U16x8);
}

// Texture coordinates in texels x 65536 that a 32-bit lane holds with room
// for the filter's offsets; the lanes of a group outside it take the long
// way.
constexpr float kWideTexelLimit = 1073741824.0f;

QUARNEL_ALWAYS_INLINE void TexelFixedWide(const F32x8& texels, I32x8& outside, F32x8& scaled)
{
    F32x8 bounded = texels > -1.0e9f ? texels : -1.0e9f;
    bounded = bounded < 1.0e9f ? bounded : 1.0e9f;
    scaled = bounded * 65536.0f;
    outside |= scaled <= -kWideTexelLimit;
    outside |= scaled >= kWideTexelLimit;
}

// `i` lies within +-2^14 + 1 here (the coordinate limit above). Other
// sizes than powers of two wrap by a float quotient that may be one off,
// which the two corrections put right, so the result is exactly `i`
// modulo the size.
QUARNEL_ALWAYS_INLINE void AddressWide(const I32x8& i, int size, int mask, bool clamp, float inverse,
                                       I32x8& address)
{
    if (clamp) {
        I32x8 low = i < 0 ? 0 : i;
        address = low >= size ? size - 1 : low;
        return;
    }
    if (mask >= 0) {
        address = i & mask;
        return;
    }
    I32x8 quotient = __builtin_convertvector(__builtin_convertvector(i, F32x8) * inverse, I32x8);
    I32x8 r = i - quotient * size;
    r = r < 0 ? r + size : r;
    address = r >= size ? r - size : r;
}

// With AVX2 the eight loads are one gather instruction.
QUARNEL_ALWAYS_INLINE void Fetch(const uint32_t* argb, const I32x8& index, U32x8& t)
{
#if defined(__AVX2__) && !defined(__clang__)
    using V8si = int __attribute__((vector_size(32)));
    V8si all = ~V8si{};
    auto got = __builtin_ia32_gathersiv8si(V8si{}, reinterpret_cast<const int*>(argb), index, all, 4);
    t = reinterpret_cast<U32x8&>(got);
#else
    U32x8 got;
    for (int k = 0; k < kLanes; ++k) {
        got[k] = argb[index[k]];
    }
    t = got;
#endif
}

// The lanes whose texel is keyed.
QUARNEL_ALWAYS_INLINE void Keyed(const uint8_t* keyed, const I32x8& index, I32x8& m)
{
    I32x8 got;
    for (int k = 0; k < kLanes; ++k) {
        got[k] = keyed[index[k]] != 0 ? -1 : 0;
    }
    m = got;
}

QUARNEL_ALWAYS_INLINE U16x8 Channel(const U32x8& argb, int channel)
{
    return __builtin_convertvector((argb >> (8 * channel)) & 0xFF, U16x8);
}

QUARNEL_ALWAYS_INLINE int CountLanes(const I32x8& m)
{
    int n = 0;
    for (int k = 0; k < kLanes; ++k) {
        n += m[k] != 0;
    }
    return n;
}

// MixUnkeyed for the lanes in `touched`, whose filters meet a keyed texel:
// `texel` takes their weighted unkeyed texels, `dropped` the lanes dropped,
// those whose keyed texels weigh half or more. The quotient is taken in
// float, exact here: the dividend stays below 2^24, the divisor at most
// 2^16, so the float quotient truncates to the integer one, which the
// remainder checks keep.
QUARNEL_ALWAYS_INLINE void MixUnkeyedWide(const U32x8 (&t)[4], const I32x8 (&keyed)[4], U16x8 wx16,
                                          U16x8 wy16, const I32x8& touched, U16x8 (&texel)[4], I32x8& dropped)
{
    U32x8 wx = __builtin_convertvector(wx16, U32x8), wy = __builtin_convertvector(wy16, U32x8);
    U32x8 wx0 = 256 - wx, wy0 = 256 - wy;
    U32x8 weight[4] = {wx0 * wy0, wx * wy0, wx0 * wy, wx * wy};
    U32x8 total = {};
    for (int n = 0; n < 4; ++n) {
        weight[n] &= ~reinterpret_cast<const U32x8&>(keyed[n]);
        total += weight[n];
    }
    dropped = (total * 2 <= 65536u) & touched;
    U32x8 divisor = dropped ? 1u : total;
    divisor = divisor == 0u ? 1u : divisor;
    F32x8 fdivisor = __builtin_convertvector(reinterpret_cast<I32x8&>(divisor), F32x8);
    I16x8 mixedLanes = __builtin_convertvector(touched, I16x8);
    for (int c = 0; c < 4; ++c) {
        U32x8 sum = (total >> 1);
        for (int n = 0; n < 4; ++n) {
            sum += ((t[n] >> (8 * c)) & 0xFF) * weight[n];
        }
        F32x8 quotient = __builtin_convertvector(reinterpret_cast<I32x8&>(sum), F32x8) / fdivisor;
        I32x8 whole = __builtin_convertvector(quotient, I32x8);
        U32x8 q = reinterpret_cast<U32x8&>(whole);
        // A comparison's true lanes are all ones: adding one takes 1 off.
        q += reinterpret_cast<U32x8>(q * divisor > sum);
        q -= reinterpret_cast<U32x8>(sum - q * divisor >= divisor);
        texel[c] = mixedLanes ? __builtin_convertvector(q, U16x8) : texel[c];
    }
}

// The lanes whose filter reads only texels outside the lit box along one
// axis: the first texel `i` and, filtering, the next. Only texels that
// need no wrapping count, so clamping or wrapping reads the same ones.
template <bool Linear>
QUARNEL_ALWAYS_INLINE void DarkAlong(const I32x8& i, int size, int lit0, int lit1, I32x8& dark)
{
    I32x8 last = Linear ? i + 1 : i;
    dark |= ((i >= 0) & (last < lit0)) | ((i > lit1) & (last < size));
}

enum class Sampled { Outside, Texels, Dark };

// The texels of eight pixels, blue, green, red and alpha; Outside when a
// coordinate is beyond the lanes, Dark (nothing read) when `dark` is asked
// and every active lane's texels lie outside the lit box. `keyed` marks the lanes dropped: a keyed
// texel point-sampled, or keyed texels weighing half or more of a filter
// (a filter with less takes its unkeyed texels weighted up). Lanes outside
// `active` may hold anything: they are read within the texture and their
// results dropped.
template <bool Linear>
QUARNEL_ALWAYS_INLINE Sampled SampleWide(const Sampler& s, const F32x8& u, const F32x8& v,
                                         const I32x8& active, bool dark, U16x8 (&texel)[4], I32x8& keyed)
{
    I32x8 outside = {};
    F32x8 fu, fv;
    TexelFixedWide(u * s.fwidth, outside, fu);
    TexelFixedWide(v * s.fheight, outside, fv);
    if (AnyLane(outside & active)) {
        return Sampled::Outside;
    }
    I32x8 fx = __builtin_convertvector(fu, I32x8);
    I32x8 fy = __builtin_convertvector(fv, I32x8);
    if constexpr (!Linear) {
        if (dark) {
            I32x8 lanes = {};
            DarkAlong<false>(fx >> 16, s.width, s.lit.x0, s.lit.x1, lanes);
            DarkAlong<false>(fy >> 16, s.height, s.lit.y0, s.lit.y1, lanes);
            if (!AnyLane(active & ~lanes)) {
                t_counts.dark += CountLanes(active);
                return Sampled::Dark;
            }
        }
        I32x8 x, y;
        AddressWide(fx >> 16, s.width, s.maskU, s.clampU, s.inverseWidth, x);
        AddressWide(fy >> 16, s.height, s.maskV, s.clampV, s.inverseHeight, y);
        I32x8 index = y * s.width + x;
        U32x8 t;
        Fetch(s.argb, index, t);
        for (int c = 0; c < 4; ++c) {
            texel[c] = Channel(t, c);
        }
        if (s.keyed) {
            Keyed(s.keyed, index, keyed);
        }
        return Sampled::Texels;
    } else {
        // Texel centres lie at half texels. Lanes outside the span may hold
        // any value, so the step wraps rather than overflows.
        fx = reinterpret_cast<I32x8>(reinterpret_cast<U32x8>(fx) - 32768u);
        fy = reinterpret_cast<I32x8>(reinterpret_cast<U32x8>(fy) - 32768u);
        U16x8 wx = __builtin_convertvector((fx >> 8) & 0xFF, U16x8);
        U16x8 wy = __builtin_convertvector((fy >> 8) & 0xFF, U16x8);
        I32x8 ix = fx >> 16, iy = fy >> 16;
        if (dark) {
            I32x8 lanes = {};
            DarkAlong<true>(ix, s.width, s.lit.x0, s.lit.x1, lanes);
            DarkAlong<true>(iy, s.height, s.lit.y0, s.lit.y1, lanes);
            if (!AnyLane(active & ~lanes)) {
                t_counts.dark += CountLanes(active);
                return Sampled::Dark;
            }
        }
        I32x8 x0, x1, row0, row1;
        AddressWide(ix, s.width, s.maskU, s.clampU, s.inverseWidth, x0);
        AddressWide(ix + 1, s.width, s.maskU, s.clampU, s.inverseWidth, x1);
        AddressWide(iy, s.height, s.maskV, s.clampV, s.inverseHeight, row0);
        AddressWide(iy + 1, s.height, s.maskV, s.clampV, s.inverseHeight, row1);
        row0 *= s.width;
        row1 *= s.width;
        I32x8 index[4] = {row0 + x0, row0 + x1, row1 + x0, row1 + x1};
        U32x8 t[4];
        for (int n = 0; n < 4; ++n) {
            Fetch(s.argb, index[n], t[n]);
        }
        U16x8 wy0 = Splat16(256) - wy, wx0 = Splat16(256) - wx;
        for (int c = 0; c < 4; ++c) {
            U16x8 left = (Channel(t[0], c) * wy0 + Channel(t[2], c) * wy) >> 8;
            U16x8 right = (Channel(t[1], c) * wy0 + Channel(t[3], c) * wy) >> 8;
            texel[c] = (left * wx0 + right * wx) >> 8;
        }
        if (s.keyed) {
            I32x8 each[4];
            for (int n = 0; n < 4; ++n) {
                Keyed(s.keyed, index[n], each[n]);
            }
            I32x8 touched = (each[0] | each[1] | each[2] | each[3]) & active;
            if (AnyLane(touched)) {
                t_counts.keyedFiltered += CountLanes(touched);
                MixUnkeyedWide(t, each, wx, wy, touched, texel, keyed);
            }
        }
        return Sampled::Texels;
    }
}

QUARNEL_ALWAYS_INLINE U16x8 BlendFactorWide(DWORD factor, U16x8 alpha)
{
    switch (factor) {
    case D3DBLEND_ZERO:
        return Splat16(0);
    case D3DBLEND_SRCALPHA:
        return alpha;
    case D3DBLEND_INVSRCALPHA:
        return Splat16(255) - alpha;
    default:
        return Splat16(255);
    }
}

// The float values of a group's pixels.
struct FloatLanes {
    F32x8 z, q, s, t;
};

// Value `value` (0 z, 1 1/w, 2 s, 3 t) of the four pixels p[0..3], one a
// lane.
QUARNEL_ALWAYS_INLINE F32x4 FourPixels(const F32x4* p, int value)
{
    F32x4 zq01 = __builtin_shufflevector(p[0], p[1], 0, 4, 1, 5);
    F32x4 st01 = __builtin_shufflevector(p[0], p[1], 2, 6, 3, 7);
    F32x4 zq23 = __builtin_shufflevector(p[2], p[3], 0, 4, 1, 5);
    F32x4 st23 = __builtin_shufflevector(p[2], p[3], 2, 6, 3, 7);
    switch (value) {
    case 0:
        return __builtin_shufflevector(zq01, zq23, 0, 1, 4, 5);
    case 1:
        return __builtin_shufflevector(zq01, zq23, 2, 3, 6, 7);
    case 2:
        return __builtin_shufflevector(st01, st23, 0, 1, 4, 5);
    default:
        return __builtin_shufflevector(st01, st23, 2, 3, 6, 7);
    }
}

QUARNEL_ALWAYS_INLINE void EightPixels(const F32x4 (&p)[kLanes], int value, F32x8& lanes)
{
    lanes = __builtin_shufflevector(FourPixels(p, value), FourPixels(p + 4, value), 0, 1, 2, 3, 4, 5, 6, 7);
}

// The next eight pixels' float values, and `v` stepped past them. One
// pixel's z, 1/w, s and t are stepped together in the lanes of one
// vector, so each is still summed one step at a time, then turned into a
// vector of eight pixels each.
template <bool Fog> QUARNEL_ALWAYS_INLINE FloatLanes NextGroup(SpanValues& v, const SpanValues& d)
{
    F32x4 at = {v.z, v.q, v.s, v.t};
    const F32x4 step = {d.z, d.q, d.s, d.t};
    F32x4 p[kLanes];
    for (auto& pixel : p) {
        pixel = at;
        at += step;
    }
    FloatLanes lanes;
    EightPixels(p, 0, lanes.z);
    EightPixels(p, 1, lanes.q);
    EightPixels(p, 2, lanes.s);
    EightPixels(p, 3, lanes.t);
    v.z = at[0];
    v.q = at[1];
    v.s = at[2];
    v.t = at[3];
    for (int k = 0; k < kLanes; ++k) {
        v.color += d.color;
        if constexpr (Fog) {
            v.f += d.f;
        }
    }
    return lanes;
}

// What stays the same along a span: a depth that does not step (screen
// rectangles) is clamped once, a 1/w that does not step (rectangles, affine
// mapping) inverted once. Only positive values count as staying: a step of
// zero added to them gives them back bit for bit (-0 + 0 is +0), so each
// lane still holds what the one-pixel loop computes.
struct SpanConstants {
    bool oneDepth = false, oneW = false;
    F32x8 depth{}, w{};

    SpanConstants(const SpanValues& v, const SpanValues& d, bool tex)
    {
        if (d.z == 0.0f && v.z > 0.0f) {
            oneDepth = true;
            depth = F32x8{} + ClampDepth(v.z);
        }
        if (tex && d.q == 0.0f && v.q > 0.0f) {
            oneW = true;
            w = F32x8{} + 1.0f / v.q;
        }
    }
};

// The lanes in `slow` of a group, the long way: one pixel at a time.
template <bool Tex, bool Linear, bool Fog, bool Blend, ZMode Z>
QUARNEL_ALWAYS_INLINE void ShadeOneByOne(const SpanContext& c, uint16_t* color, float* depth,
                                         const FloatLanes& lanes, const SpanValues& first,
                                         const SpanValues& d, const I32x8& slow)
{
    for (int k = 0; k < kLanes; ++k) {
        if (!slow[k]) {
            continue;
        }
        ++t_counts.oneByOne;
        SpanValues v = first;
        v.z = lanes.z[k];
        v.q = lanes.q[k];
        v.s = lanes.s[k];
        v.t = lanes.t[k];
        v.color = I32x4{RampLane(first.color[0], d.color[0], k), RampLane(first.color[1], d.color[1], k),
                        RampLane(first.color[2], d.color[2], k), RampLane(first.color[3], d.color[3], k)};
        v.f = RampLane(first.f, d.f, k);
        ShadePixel<Tex, Linear, Fog, Blend, Z>(c, v, color[k], Z != ZMode::Off ? depth + k : nullptr);
    }
}

// The group's pixels from their values: the lanes' z, 1/w and texture
// coordinates, and the first pixel's fixed-point values with their steps.
// Only the lanes in `active` are drawn.
template <bool Tex, bool Linear, bool Fog, bool Blend, ZMode Z>
QUARNEL_ALWAYS_INLINE void ShadeGroup(const SpanContext& c, uint16_t* color, float* depth,
                                      const FloatLanes& lanes, const SpanValues& first, const SpanValues& d,
                                      const SpanConstants& same, const I32x8& active)
{
    const F32x8& z = lanes.z;
    const F32x8& q = lanes.q;
    const F32x8& s = lanes.s;
    const F32x8& t = lanes.t;

    I32x8 pass = active;
    F32x8 zc{}, stored{};
    if constexpr (Z == ZMode::Owned) {
        std::memcpy(&stored, depth, sizeof(stored));
        pass &= stored == c.owner;
        if (!AnyLane(pass)) {
            return;
        }
    } else if constexpr (Z != ZMode::Off) {
        if (same.oneDepth) {
            zc = same.depth;
        } else {
            zc = z;
            zc = zc < 0.0f ? 0.0f : zc;
            zc = zc > 1.0f ? 1.0f : zc;
        }
        std::memcpy(&stored, depth, sizeof(stored));
        I32x8 greater = zc > stored, equal = zc == stored;
        I32x8 less = ~(greater | equal);  // unordered counts as less, as in DepthPasses
        pass &= (less & c.passesLess) | (equal & c.passesEqual) | (greater & c.passesGreater);
        if (!AnyLane(pass)) {
            return;
        }
    }

    U16x8 out[4];
    for (int ch = 0; ch < 4; ++ch) {
        out[ch] = RampChannel(first.color[ch], d.color[ch]);
    }
    I32x8 keyed = {};
    if constexpr (Tex) {
        F32x8 w = same.oneW ? same.w : 1.0f / q;
        U16x8 texel[4];
        // Pixels that add nothing leave the colour as it is; writing depth
        // they would still change the target.
        constexpr bool kMayBeDark = Blend && Z != ZMode::TestWrite;
        bool dark = kMayBeDark && c.darkAddsNothing && (!Fog || c.fogKeepsBlack);
        Sampled got = SampleWide<Linear>(c.sampler, s * w, t * w, active, dark, texel, keyed);
        if (got == Sampled::Dark) {
            return;
        }
        if (got == Sampled::Outside) {
            ShadeOneByOne<Tex, Linear, Fog, Blend, Z>(c, color, depth, lanes, first, d, active);
            return;
        }
        // The texture's alpha replaces the vertex's; without one it stays.
        U16x8 alpha = c.sampler.hasAlpha ? texel[3] : out[3];
        for (int ch = 0; ch < 3; ++ch) {
            out[ch] = (out[ch] * texel[ch] + 255) >> 8;
        }
        out[3] = alpha;
    }
    if constexpr (Fog) {
        U16x8 f = RampChannel(first.f, d.f);
        U16x8 clear = Splat16(255) - f;
        for (int ch = 0; ch < 3; ++ch) {
            out[ch] = (out[ch] * f + Splat16(c.fog[ch]) * clear + 255) >> 8;
        }
    }
    U16x8 old;
    std::memcpy(&old, color, sizeof(old));
    if constexpr (Blend) {
        U16x8 sf = BlendFactorWide(c.srcBlend, out[3]);
        U16x8 df = BlendFactorWide(c.destBlend, out[3]);
        // kExpand's roundings, lane by lane.
        U16x8 five = old & 31, six = (old >> 5) & 63, top = old >> 11;
        U16x8 dest[3] = {(five * 255 + 15) / 31, (six * 255 + 31) / 63, (top * 255 + 15) / 31};
        for (int ch = 0; ch < 3; ++ch) {
            U16x8 sum = ((out[ch] * sf + 255) >> 8) + ((dest[ch] * df + 255) >> 8);
            out[ch] = sum > 255 ? Splat16(255) : sum;
        }
    }
    U16x8 packed = (out[2] >> 3) << 11 | (out[1] >> 2) << 5 | out[0] >> 3;
    keyed &= active;
    I32x8 write = pass & ~keyed;
    U16x8 result = __builtin_convertvector(write, I16x8) ? packed : old;
    std::memcpy(color, &result, sizeof(result));
    if constexpr (Z == ZMode::TestWrite) {
        F32x8 written = write ? zc : stored;
        std::memcpy(depth, &written, sizeof(written));
    }
}

// Fewer pixels than this at a span's end are cheaper one by one.
constexpr int kPartGroup = 4;

template <bool Tex, bool Linear, bool Fog, bool Blend, ZMode Z>
QUARNEL_ALWAYS_INLINE void DrawSpanWide(const SpanContext& c, uint16_t* color, float* depth, int count,
                                        SpanValues v, const SpanValues& d)
{
    const SpanConstants same(v, d, Tex);
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        SpanValues first = v;
        FloatLanes lanes = NextGroup<Fog>(v, d);
        ShadeGroup<Tex, Linear, Fog, Blend, Z>(c, color + i, Z != ZMode::Off ? depth + i : nullptr, lanes,
                                               first, d, same, ~I32x8{});
    }
    int left = count - i;
    if (left < kPartGroup) {
        for (; i < count; ++i) {
            ShadePixel<Tex, Linear, Fog, Blend, Z>(c, v, color[i], Z != ZMode::Off ? depth + i : nullptr);
            StepPixel<Tex, Fog, Z>(v, d);
        }
    } else if (left > 0) {
        // The last few pixels as a part group, through copies so that
        // nothing past the span is read or written.
        uint16_t colorLanes[kLanes] = {};
        float depthLanes[kLanes] = {};
        std::memcpy(colorLanes, color + i, sizeof(uint16_t) * static_cast<size_t>(left));
        if constexpr (Z != ZMode::Off) {
            std::memcpy(depthLanes, depth + i, sizeof(float) * static_cast<size_t>(left));
        }
        SpanValues first = v;
        FloatLanes lanes = NextGroup<Fog>(v, d);
        ShadeGroup<Tex, Linear, Fog, Blend, Z>(c, colorLanes, depthLanes, lanes, first, d, same,
                                               kLaneIndex < static_cast<uint32_t>(left));
        std::memcpy(color + i, colorLanes, sizeof(uint16_t) * static_cast<size_t>(left));
        if constexpr (Z == ZMode::TestWrite) {
            std::memcpy(depth + i, depthLanes, sizeof(float) * static_cast<size_t>(left));
        }
    }
}

// The row-mix loop's groups of eight pixels (raster_row_span.h): from the
// first pixel of `v` on, as many whole groups as the span holds, each pixel
// given what the one-pixel row-mix loop gives it. Returns the pixels done,
// `v` stepped past them; it stops early before a group whose texture
// coordinates lie beyond the lanes, leaving it to the one-pixel loop.
template <bool Fog, ZMode Z>
QUARNEL_ALWAYS_INLINE int RowMixGroups(const SpanContext& c, const RowMixRow& row, uint16_t* color,
                                       float* depth, int count, SpanValues& v, const SpanValues& d)
{
    const Sampler& s = c.sampler;
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        F32x8 z{}, sv{};
        float atZ = v.z, atS = v.s;
        for (int k = 0; k < kLanes; ++k) {
            z[k] = atZ;
            sv[k] = atS;
            if constexpr (Z != ZMode::Off) {
                atZ += d.z;
            }
            atS += d.s;
        }
        I32x8 pass = ~I32x8{};
        F32x8 zc{}, stored{};
        if constexpr (Z != ZMode::Off) {
            zc = z < 0.0f ? 0.0f : z;
            zc = zc > 1.0f ? 1.0f : zc;
            std::memcpy(&stored, depth + i, sizeof(stored));
            I32x8 greater = zc > stored, equal = zc == stored;
            I32x8 less = ~(greater | equal);  // unordered counts as less, as in DepthPasses
            pass = (less & c.passesLess) | (equal & c.passesEqual) | (greater & c.passesGreater);
        }
        if (AnyLane(pass)) {
            I32x8 outside = {};
            F32x8 fu;
            TexelFixedWide(sv * row.w * s.fwidth, outside, fu);
            if (AnyLane(outside)) {
                return i;
            }
            I32x8 fx = __builtin_convertvector(fu, I32x8);
            fx = reinterpret_cast<I32x8>(reinterpret_cast<U32x8>(fx) - 32768u);
            U16x8 wx = __builtin_convertvector((fx >> 8) & 0xFF, U16x8);
            I32x8 ix = fx >> 16, x0, x1;
            AddressWide(ix, s.width, s.maskU, s.clampU, s.inverseWidth, x0);
            AddressWide(ix + 1, s.width, s.maskU, s.clampU, s.inverseWidth, x1);
            U32x8 left, right;
            Fetch(row.columns, x0, left);
            Fetch(row.columns, x1, right);
            U16x8 wx0 = Splat16(256) - wx;
            U16x8 out[3];
            for (int ch = 0; ch < 3; ++ch) {
                U16x8 texel = (Channel(left, ch) * wx0 + Channel(right, ch) * wx) >> 8;
                out[ch] = (Splat16(row.vertex[ch]) * texel + 255) >> 8;
                if constexpr (Fog) {
                    out[ch] = (out[ch] * row.f + Splat16(row.fogPart[ch]) + 255) >> 8;
                }
            }
            U16x8 packed = (out[2] >> 3) << 11 | (out[1] >> 2) << 5 | out[0] >> 3;
            U16x8 old;
            std::memcpy(&old, color + i, sizeof(old));
            U16x8 result = __builtin_convertvector(pass, I16x8) ? packed : old;
            std::memcpy(color + i, &result, sizeof(result));
            if constexpr (Z == ZMode::TestWrite) {
                F32x8 written = pass ? zc : stored;
                std::memcpy(depth + i, &written, sizeof(written));
            }
        }
        v.z = atZ;
        v.s = atS;
    }
    return i;
}
