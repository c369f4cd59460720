// Opaque draws shaded once per pixel, by the triangle that shows there.
// Included by raster.cpp within its unnamed namespace, once, after the span
// loops and the triangle walk it builds on; the thread batch (SharedBatch)
// queues and shares out such a run as it does any other draws.
//
// A run of consecutive draws into the same surfaces that test and write
// depth, blend nothing and drop no pixel (no keyed texture) leaves at each
// pixel the colour of the last triangle whose depth test passed there: the
// colour depends on nothing but that triangle. So the run is drawn in two
// passes. The first walks every triangle in order and keeps only depth,
// under each draw's own compare function, noting at each pixel the triangle
// that last passed (its owner); the depth comes from the same values the
// span loops step, so it ends bit for bit as drawing in order leaves it.
// The second shades each triangle's own pixels, from the same span values
// at the same pixels, and leaves depth alone. The pixels are those of
// drawing in order. Both passes go band by band of rows; a band's depth
// pass follows the run as it is queued, its shading waits for the run's
// end. Anything else drawn, or anything that reads or finishes the
// surfaces, draws the run first.
//
// Owners are numbered on from run to run in one buffer per depth pitch, as
// floats (whole numbers below 2^24, so every compare is exact); a stale
// number of an earlier run never matches a triangle of this one.

// A row of a walk, and its depth at its first pixel.
struct StripRow {
    int64_t y, left, right;
    float z;
};
constexpr int kStripRows = 8;

// Of the first `n` of eight pixels of a row, those where `zc` passes over
// the depth stored: their depth and owner set, as ShadeGroup compares them.
#if defined(__x86_64__)
__attribute__((target("avx2")))
#endif
QUARNEL_ALWAYS_INLINE void
KeepDepthOfEight(const SpanContext& c, const F32x8& zc, float* depth, float* owners, float owner, uint32_t n,
                 I32x8& passed)
{
    F32x8 stored, own;
    std::memcpy(&stored, depth, sizeof(stored));
    std::memcpy(&own, owners, sizeof(own));
    I32x8 greater = zc > stored, equal = zc == stored;
    I32x8 less = ~(greater | equal);  // unordered counts as less, as in DepthPasses
    I32x8 pass = (less & c.passesLess) | (equal & c.passesEqual) | (greater & c.passesGreater);
    pass &= kLaneIndex < n;
    F32x8 written = pass ? zc : stored;
    F32x8 owned = pass ? owner : own;
    std::memcpy(depth, &written, sizeof(written));
    std::memcpy(owners, &owned, sizeof(owned));
    passed |= pass;
}

// A strip's depths in AVX2 lanes: the rows side by side, one a lane,
// stepped eight pixels, then turned so that each lane holds a pixel of one
// row, and compared row by row eight pixels at a time. True when any pixel
// passed.
#if defined(__x86_64__)
__attribute__((target("avx2")))
#endif
bool KeepDepthOfStripWide(const SpanContext& c, float step, float owner, const StripRow* rows, int count,
                          const Target& target, float* ownersBase, ptrdiff_t ownersPitch)
{
    float first[kStripRows] = {};
    int64_t longest = 0;
    for (int r = 0; r < count; ++r) {
        longest = std::max(longest, rows[r].right - rows[r].left);
        first[r] = rows[r].z;
    }
    F32x8 z;
    std::memcpy(&z, first, sizeof(z));
    I32x8 passed{};
    for (int64_t x = 0; x < longest; x += kLanes) {
        F32x8 v[kLanes];
        for (F32x8& at : v) {
            at = z;
            z += step;
        }
        // v[k] lane r: row r's pixel x + k; t[r] lane k likewise.
        F32x8 a[kLanes], b[kLanes], t[kLanes];
        for (int k = 0; k < kLanes; k += 2) {
            a[k] = __builtin_shufflevector(v[k], v[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
            a[k + 1] = __builtin_shufflevector(v[k], v[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
        }
        for (int k = 0; k < kLanes; k += 4) {
            b[k] = __builtin_shufflevector(a[k], a[k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            b[k + 1] = __builtin_shufflevector(a[k], a[k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
            b[k + 2] = __builtin_shufflevector(a[k + 1], a[k + 3], 0, 1, 8, 9, 4, 5, 12, 13);
            b[k + 3] = __builtin_shufflevector(a[k + 1], a[k + 3], 2, 3, 10, 11, 6, 7, 14, 15);
        }
        for (int k = 0; k < 4; ++k) {
            t[k] = __builtin_shufflevector(b[k], b[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
            t[k + 4] = __builtin_shufflevector(b[k], b[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
        }
        for (int r = 0; r < count; ++r) {
            const StripRow& row = rows[r];
            int64_t left = row.right - row.left - x;
            if (left <= 0) {
                continue;
            }
            F32x8 zc = t[r];
            zc = zc < 0.0f ? 0.0f : zc;
            zc = zc > 1.0f ? 1.0f : zc;
            float* depth = target.depth + row.y * target.depthPitch + row.left + x;
            float* owners = ownersBase + row.y * ownersPitch + row.left + x;
            if (left >= kLanes) {
                KeepDepthOfEight(c, zc, depth, owners, owner, kLanes, passed);
            } else {
                // The last pixels through copies, so nothing past the row is touched.
                auto n = static_cast<size_t>(left);
                float d[kLanes] = {}, o[kLanes] = {};
                std::copy_n(depth, n, d);
                std::copy_n(owners, n, o);
                KeepDepthOfEight(c, zc, d, o, owner, static_cast<uint32_t>(n), passed);
                std::copy_n(d, n, depth);
                std::copy_n(o, n, owners);
            }
        }
    }
    uint64_t w[4];
    std::memcpy(w, &passed, sizeof(w));
    return (w[0] | w[1] | w[2] | w[3]) != 0;
}

// Whether a draw may join a run.
bool JoinsRun(const Target& target, const Setup& setup)
{
    if (!target.depth) {
        return false;
    }
    // ALWAYS and NEVER are left to the plain draw (ALWAYS may fill).
    bool compares = setup.zFunc > D3DCMP_NEVER && setup.zFunc < D3DCMP_ALWAYS;
    return setup.zTest && setup.zWrite && compares && !setup.blend && !setup.texture.keyed;
}

// Each pixel's owner, over the rows a run reaches at its depth pitch.
struct OwnerBuffer {
    std::vector<float> buffer;
    ptrdiff_t pitch = 0;
    float next = 1.0f;  // the first number the next run takes

    // Ready for a run over `rows` rows of `pitch` that takes up to `numbers`
    // owner numbers; the first of them.
    float Begin(ptrdiff_t rowPitch, int64_t rows, float numbers)
    {
        size_t size = static_cast<size_t>(rowPitch) * static_cast<size_t>(rows);
        if (rowPitch != pitch || buffer.size() < size || next + numbers >= kOwnerLimit) {
            buffer.assign(std::max(buffer.size(), size), 0.0f);
            pitch = rowPitch;
            next = 1.0f;
        }
        return next;
    }

    // Rows of `pitch` the buffer holds.
    int64_t Rows() const { return pitch > 0 ? static_cast<int64_t>(buffer.size()) / pitch : 0; }

    float* Row(int64_t y) { return buffer.data() + y * pitch; }

    // Owner numbers stay below this, exact in a float.
    static constexpr float kOwnerLimit = 16777216.0f;
};

// How much of what they reach a run's triangles cover: each counts its area
// or, where less, its bounding box's part inside the clip; they reach the
// bounding box of those parts.
struct Coverage {
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double covered = 0;
    double x0 = kInfinity, y0 = kInfinity, x1 = -kInfinity, y1 = -kInfinity;

    void Clear() { *this = Coverage{}; }

    void Add(const ClipRect& clip, const D3DTLVERTEX* v, size_t triangles)
    {
        for (size_t t = 0; t < triangles; ++t, v += 3) {
            double left = std::max<double>(clip.x0, std::min({v[0].sx, v[1].sx, v[2].sx}));
            double right = std::min<double>(clip.x1, std::max({v[0].sx, v[1].sx, v[2].sx}));
            double high = std::max<double>(clip.y0, std::min({v[0].sy, v[1].sy, v[2].sy}));
            double low = std::min<double>(clip.y1, std::max({v[0].sy, v[1].sy, v[2].sy}));
            if (!(right > left && low > high)) {
                continue;  // outside the clip (or not a number)
            }
            double area = std::abs((double{v[1].sx} - v[0].sx) * (double{v[2].sy} - v[0].sy) -
                                   (double{v[2].sx} - v[0].sx) * (double{v[1].sy} - v[0].sy)) /
                          2;
            covered += std::min(area, (right - left) * (low - high));
            x0 = std::min(x0, left);
            x1 = std::max(x1, right);
            y0 = std::min(y0, high);
            y1 = std::max(y1, low);
        }
    }

    // Whether the triangles cover what they reach one and a half times over
    // or more: below that, the shading a run saves is less than its depth
    // pass and second walk cost (a model, a screen of small tiles).
    bool HidesEnough() const { return x1 > x0 && y1 > y0 && covered >= 1.5 * (x1 - x0) * (y1 - y0); }
};

// The first `n` of four pixels, each compared as ShadeGroup compares it.
QUARNEL_ALWAYS_INLINE bool KeepDepthOfFour(const SpanContext& c, F32x4 zc, float* depth, float* owners,
                                           float owner, uint32_t n)
{
    F32x4 stored, own;
    std::memcpy(&stored, depth, sizeof(stored));
    std::memcpy(&own, owners, sizeof(own));
    zc = zc < 0.0f ? 0.0f : zc;
    zc = zc > 1.0f ? 1.0f : zc;
    I32x4 pass = PassesOfFour(c, zc, stored);
    pass &= I32x4{0, 1, 2, 3} < static_cast<int32_t>(n);
    F32x4 written = pass ? zc : stored;
    F32x4 owned = pass ? owner : own;
    std::memcpy(depth, &written, sizeof(written));
    std::memcpy(owners, &owned, sizeof(owned));
    uint64_t w[2];
    std::memcpy(w, &pass, sizeof(w));
    return (w[0] | w[1]) != 0;
}

// Whether any of the four owners at `at` is `owner`.
QUARNEL_ALWAYS_INLINE bool AnyOfFour(const float* at, float owner)
{
    F32x4 four;
    std::memcpy(&four, at, sizeof(four));
    I32x4 same = four == owner;
    uint64_t w[2];
    std::memcpy(w, &same, sizeof(w));
    return (w[0] | w[1]) != 0;
}

// The first pixel from `from` up to `to` that `owner` owns, or `to`.
int64_t FirstOwned(const float* owners, int64_t from, int64_t to, float owner)
{
    int64_t x = from;
    while (x + 4 <= to && !AnyOfFour(owners + x, owner)) {
        x += 4;
    }
    while (x < to && owners[x] != owner) {
        ++x;
    }
    return x;
}

// The last pixel before `to` that `owner` owns; `from` is one.
int64_t LastOwned(const float* owners, int64_t from, int64_t to, float owner)
{
    int64_t x = to;
    while (x - 4 > from && !AnyOfFour(owners + x - 4, owner)) {
        x -= 4;
    }
    do {
        --x;
    } while (owners[x] != owner);
    return x;
}

// Rows of a walk whose depth is stepped side by side.
struct Strip {
    std::array<StripRow, kStripRows> rows{};
    int count = 0;
};

// The strip's rows at once: each row's depth is stepped one pixel at a
// time, as the span loops step it, but the rows side by side, one a
// lane, so the additions of one row do not wait on each other's; then
// row by row, eight pixels at a time, each compared as ShadeGroup
// compares it.
bool KeepDepthOfStrip(const CallState& call, float step, float owner, const Strip& strip, OwnerBuffer& owners)
{
    if (call.width == static_cast<size_t>(SpanWidth::Avx2)) {
        return KeepDepthOfStripWide(call.context, step, owner, strip.rows.data(), strip.count, *call.target,
                                    owners.buffer.data(), owners.pitch);
    }
    const int rows = strip.count;
    const std::array<StripRow, kStripRows>& rowsOf = strip.rows;
    thread_local std::vector<float> steps;
    int64_t longest = 0;
    float first[kStripRows] = {};
    for (int r = 0; r < rows; ++r) {
        longest = std::max(longest, rowsOf[r].right - rowsOf[r].left);
        first[r] = rowsOf[r].z;
    }
    // Pixel i of row r at zs[i * kStripRows + r]; a group of four past
    // the longest row may be read, not used.
    steps.resize(static_cast<size_t>(longest + 4) * kStripRows);
    float* zs = steps.data();
    F32x4 low, high;
    std::memcpy(&low, first, sizeof(low));
    std::memcpy(&high, first + 4, sizeof(high));
    for (int64_t i = 0; i < longest; ++i, zs += kStripRows) {
        std::memcpy(zs, &low, sizeof(low));
        std::memcpy(zs + 4, &high, sizeof(high));
        low += step;
        high += step;
    }
    zs = steps.data();
    const Target& target = *call.target;
    bool passed = false;
    for (int r = 0; r < rows; ++r) {
        const StripRow& row = rowsOf[r];
        float* depth = target.depth + row.y * target.depthPitch + row.left;
        float* owned = owners.Row(row.y) + row.left;
        const float* rowZ = zs + r;
        auto four = [rowZ](int64_t x) {
            const float* p = rowZ + x * kStripRows;
            return F32x4{p[0], p[kStripRows], p[2 * kStripRows], p[3 * kStripRows]};
        };
        int64_t count = row.right - row.left;
        int64_t x = 0;
        for (; x + 4 <= count; x += 4) {
            passed |= KeepDepthOfFour(call.context, four(x), depth + x, owned + x, owner, 4);
        }
        if (x < count) {
            // The last pixels through copies, so nothing past the row is touched.
            auto n = static_cast<size_t>(count - x);
            float d[4] = {}, o[4] = {};
            std::copy_n(depth + x, n, d);
            std::copy_n(owned + x, n, o);
            passed |= KeepDepthOfFour(call.context, four(x), d, o, owner, static_cast<uint32_t>(n));
            std::copy_n(d, n, depth + x);
            std::copy_n(o, n, owned + x);
        }
    }
    return passed;
}

// Depth only over the rows from `first` up to `end`, noting each pixel's
// owner; true when the walk passed the depth test anywhere.
bool KeepDepth(const CallState& call, const Walk& w, float owner, int64_t first, int64_t end,
               OwnerBuffer& owners)
{
    const Target& target = *call.target;
    Strip strip;
    bool passed = false;
    ForEachSpan(target.clip, w, first, end, [&](int64_t y, int64_t left, int64_t right) {
        strip.rows[strip.count++] = StripRow{y, left, right, HeadAt(w.g, y, left)[0]};
        if (strip.count == kStripRows) {
            passed |= KeepDepthOfStrip(call, w.g.dx[0][0], owner, strip, owners);
            strip.count = 0;
        }
    });
    if (strip.count > 0) {
        passed |= KeepDepthOfStrip(call, w.g.dx[0][0], owner, strip, owners);
    }
    return passed;
}

// Shades the walk's own pixels over the rows from `firstRow` up to
// `endRow`: on each row from the first it owns to the last, the span's
// values stepped there from its start as the span loop would step them.
void ShadeOwned(const CallState& call, const Walk& w, float owner, int64_t firstRow, int64_t endRow,
                OwnerBuffer& owners)
{
    SpanContext context = call.context;
    context.owner = owner;
    const Target& target = *call.target;
    const SpanValues step = StepsOf(w.g);
    ForEachSpan(target.clip, w, firstRow, endRow, [&](int64_t y, int64_t left, int64_t right) {
        float* owned = owners.Row(y);
        int64_t first = FirstOwned(owned, left, right, owner);
        if (first == right) {
            return;
        }
        int64_t last = LastOwned(owned, first, right, owner);
        SpanValues v = SpanStart(call, w.g, y, left);
        for (int64_t x = left; x < first; ++x) {
            StepPixel<true, true, ZMode::TestWrite>(v, step);
        }
        int count = static_cast<int>(last + 1 - first);
        t_counts.spans += count;
        w.span(context, target.color + y * target.colorPitch + first, owned + first, count, v, step);
    });
}
