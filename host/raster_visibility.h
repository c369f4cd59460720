// Opaque draws held back so that each pixel is shaded once, by the triangle
// that shows there. Included by raster.cpp within its unnamed namespace,
// once, after the span loops and the triangle walk it builds on.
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
// drawing in order. Anything else drawn, or anything that reads or
// finishes the surfaces, draws the run first.
//
// Owners are numbered on from run to run in one buffer per depth pitch, as
// floats (whole numbers below 2^24, so every compare is exact); a stale
// number of an earlier run never matches a triangle of this one.

class VisibilityRun {
public:
    // Holds the draw when it may join the run, drawing the run first when
    // it is into other surfaces; false when it may not join.
    bool Take(const Target& target, const Setup& setup, const D3DTLVERTEX* vertices, size_t count)
    {
        if (!Joins(target, setup)) {
            return false;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (!draws_.empty() &&
            (!SameSurfaces(draws_.front().target, target) || vertices_.size() + count > kMaxVertices)) {
            DrawLocked();
        }
        draws_.push_back(RunDraw{target, setup, vertices_.size(), count});
        vertices_.insert(vertices_.end(), vertices, vertices + count);
        return true;
    }

    // Draws what the run holds.
    void Draw()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        DrawLocked();
    }

private:
    struct RunDraw {
        Target target;
        Setup setup;
        size_t first, count;  // its vertices in vertices_
    };

    // A run this long is drawn and another begun.
    static constexpr size_t kMaxVertices = size_t{3} << 18;
    // Owner numbers stay below this, exact in a float.
    static constexpr float kOwnerLimit = 16777216.0f;

    static bool Joins(const Target& target, const Setup& setup)
    {
        // ALWAYS and NEVER are left to the plain draw (ALWAYS may fill).
        bool compares = setup.zFunc > D3DCMP_NEVER && setup.zFunc < D3DCMP_ALWAYS;
        return target.depth && setup.zTest && setup.zWrite && compares && !setup.blend &&
               !setup.texture.keyed;
    }

    void DrawLocked()
    {
        if (draws_.empty()) {
            return;
        }
        Prepare();
        float base = nextOwner_;
        for (size_t k = 0; k < walks_.size(); ++k) {
            passed_[k] = KeepDepth(walks_[k], base + static_cast<float>(k));
        }
        for (size_t k = 0; k < walks_.size(); ++k) {
            if (passed_[k]) {
                ShadeOwned(walks_[k], base + static_cast<float>(k));
            }
        }
        nextOwner_ = base + static_cast<float>(walks_.size());
        draws_.clear();
        vertices_.clear();
        walks_.clear();
        calls_.clear();
        PublishPixelCounts();
    }

    // The run's walks in order, owner numbers for them all and a buffer
    // over every row they may reach.
    void Prepare()
    {
        calls_.reserve(draws_.size());
        ptrdiff_t pitch = draws_.front().target.depthPitch;
        int rows = 0;
        for (const RunDraw& draw : draws_) {
            CallState& call = calls_.emplace_back(MakeCall(draw.target, draw.setup));
            call.z = static_cast<size_t>(ZMode::Owned);
            rows = std::max(rows, draw.target.clip.y1);
        }
        for (size_t i = 0; i < draws_.size(); ++i) {
            const D3DTLVERTEX* v = vertices_.data() + draws_[i].first;
            for (size_t t = 0; t + 3 <= draws_[i].count; t += 3) {
                PrepareTriangle(calls_[i], v[t], v[t + 1], v[t + 2], [&](const Walk& w) {
                    walks_.push_back(w);
                    walks_.back().call = static_cast<uint32_t>(i);
                });
            }
        }
        size_t size = static_cast<size_t>(pitch) * static_cast<size_t>(rows);
        bool spent = nextOwner_ + static_cast<float>(walks_.size()) >= kOwnerLimit;
        if (pitch != ownersPitch_ || owners_.size() < size || spent) {
            owners_.assign(std::max(owners_.size(), size), 0.0f);
            ownersPitch_ = pitch;
            nextOwner_ = 1.0f;
        }
        passed_.assign(walks_.size(), false);
    }

    // Depth only, noting each pixel's owner; true when the walk passed the
    // depth test anywhere.
    bool KeepDepth(const Walk& w, float owner)
    {
        const CallState& call = calls_[w.call];
        const Target& target = *call.target;
        int rows = 0;
        bool passed = false;
        ForEachSpan(target.clip, w, w.yStart, w.yEnd, [&](int64_t y, int64_t left, int64_t right) {
            strip_[rows++] = StripRow{y, left, right, HeadAt(w.g, y, left)[0]};
            if (rows == kStripRows) {
                passed |= KeepDepthOfStrip(call, w.g.dx[0][0], owner, rows);
                rows = 0;
            }
        });
        if (rows > 0) {
            passed |= KeepDepthOfStrip(call, w.g.dx[0][0], owner, rows);
        }
        return passed;
    }

    // The strip's rows at once: each row's depth is stepped one pixel at a
    // time, as the span loops step it, but the rows side by side, one a
    // lane, so the additions of one row do not wait on each other's; then
    // row by row, eight pixels at a time, each compared as ShadeGroup
    // compares it.
    bool KeepDepthOfStrip(const CallState& call, float step, float owner, int rows)
    {
        int64_t longest = 0;
        float first[kStripRows] = {};
        for (int r = 0; r < rows; ++r) {
            longest = std::max(longest, strip_[r].right - strip_[r].left);
            first[r] = strip_[r].z;
        }
        // Pixel i of row r at zs[i * kStripRows + r]; a group of four past
        // the longest row may be read, not used.
        steps_.resize(static_cast<size_t>(longest + 4) * kStripRows);
        float* zs = steps_.data();
        F32x4 low, high;
        std::memcpy(&low, first, sizeof(low));
        std::memcpy(&high, first + 4, sizeof(high));
        for (int64_t i = 0; i < longest; ++i, zs += kStripRows) {
            std::memcpy(zs, &low, sizeof(low));
            std::memcpy(zs + 4, &high, sizeof(high));
            low += step;
            high += step;
        }
        zs = steps_.data();
        const Target& target = *call.target;
        bool passed = false;
        for (int r = 0; r < rows; ++r) {
            const StripRow& row = strip_[r];
            float* depth = target.depth + row.y * target.depthPitch + row.left;
            float* owners = owners_.data() + row.y * ownersPitch_ + row.left;
            const float* rowZ = zs + r;
            auto four = [rowZ](int64_t x) {
                const float* p = rowZ + x * kStripRows;
                return F32x4{p[0], p[kStripRows], p[2 * kStripRows], p[3 * kStripRows]};
            };
            int64_t count = row.right - row.left;
            int64_t x = 0;
            for (; x + 4 <= count; x += 4) {
                passed |= KeepDepthOfFour(call.context, four(x), depth + x, owners + x, owner, 4);
            }
            if (x < count) {
                // The last pixels through copies, so nothing past the row is touched.
                auto n = static_cast<size_t>(count - x);
                float d[4] = {}, o[4] = {};
                std::copy_n(depth + x, n, d);
                std::copy_n(owners + x, n, o);
                passed |= KeepDepthOfFour(call.context, four(x), d, o, owner, static_cast<uint32_t>(n));
                std::copy_n(d, n, depth + x);
                std::copy_n(o, n, owners + x);
            }
        }
        return passed;
    }

    // The first `n` of four pixels, each compared as ShadeGroup compares it.
    static QUARNEL_ALWAYS_INLINE bool KeepDepthOfFour(const SpanContext& c, F32x4 zc, float* depth,
                                                      float* owners, float owner, uint32_t n)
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

    // Shades the walk's own pixels: on each row from the first it owns to
    // the last, the span's values stepped there from its start as the span
    // loop would step them.
    void ShadeOwned(const Walk& w, float owner)
    {
        CallState& call = calls_[w.call];
        call.context.owner = owner;
        const Target& target = *call.target;
        const SpanValues step = StepsOf(w.g);
        ForEachSpan(target.clip, w, w.yStart, w.yEnd, [&](int64_t y, int64_t left, int64_t right) {
            float* owners = owners_.data() + y * ownersPitch_;
            int64_t first = left;
            while (first < right && owners[first] != owner) {
                ++first;
            }
            if (first == right) {
                return;
            }
            int64_t last = right - 1;
            while (owners[last] != owner) {
                --last;
            }
            SpanValues v = SpanStart(call, w.g, y, left);
            for (int64_t x = left; x < first; ++x) {
                StepPixel<true, true, ZMode::TestWrite>(v, step);
            }
            int count = static_cast<int>(last + 1 - first);
            t_counts.spans += count;
            w.span(call.context, target.color + y * target.colorPitch + first, owners + first, count, v,
                   step);
        });
    }

    std::mutex mutex_;
    std::vector<RunDraw> draws_;
    std::vector<D3DTLVERTEX> vertices_;
    // While drawing: each draw's call state and the walks of its triangles.
    std::vector<CallState> calls_;
    std::vector<Walk> walks_;
    std::vector<bool> passed_;  // each walk's depth test passed somewhere
    struct StripRow {
        int64_t y, left, right;
        float z;  // at the first pixel
    };
    static constexpr int kStripRows = 8;
    std::array<StripRow, kStripRows> strip_{};
    std::vector<float> steps_;  // the strip's depths, row after row
    std::vector<float> owners_;
    ptrdiff_t ownersPitch_ = 0;
    float nextOwner_ = 1.0f;
};

VisibilityRun& TheVisibilityRun()
{
    // Never destroyed, like the drawing threads: devices may draw at exit.
    static VisibilityRun* run = new VisibilityRun;
    return *run;
}
