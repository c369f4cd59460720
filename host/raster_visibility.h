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
            KeepDepth(walks_[k], base + static_cast<float>(k));
        }
        for (size_t k = 0; k < walks_.size(); ++k) {
            if (owned_[k] > 0) {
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
        owned_.assign(walks_.size(), 0);
    }

    // Depth only, noting each pixel's owner and how many pixels each walk
    // owns.
    void KeepDepth(const Walk& w, float owner)
    {
        const CallState& call = calls_[w.call];
        const Target& target = *call.target;
        const uint32_t passes = call.context.zPasses;
        const float step = w.g.dx[0][0];
        const float base = nextOwner_;
        int64_t& mine = owned_[static_cast<size_t>(owner - base)];
        ForEachSpan(target.clip, w, w.yStart, w.yEnd, [&](int64_t y, int64_t left, int64_t right) {
            float z = HeadAt(w.g, y, left)[0];
            float* depth = target.depth + y * target.depthPitch;
            float* owners = owners_.data() + y * ownersPitch_;
            for (int64_t x = left; x < right; ++x, z += step) {
                float zc = ClampDepth(z);
                if (!DepthPasses(passes, zc, depth[x])) {
                    continue;
                }
                depth[x] = zc;
                float before = owners[x];
                if (before >= base) {
                    --owned_[static_cast<size_t>(before - base)];
                }
                owners[x] = owner;
                ++mine;
            }
        });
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
    std::vector<int64_t> owned_;  // pixels each walk owns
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
