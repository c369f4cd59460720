// The built game on damaged data: every file of the data image missing,
// empty, cut, with flipped bits or too large for the image, through a short
// headless start and the test race. Each run ends cleanly: it runs on, or it
// refuses, naming the file; it never crashes, and the sanitizers (when the
// build has them) find nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/rom_image.h"
#include "tools/testdata/data_set.h"

#ifndef QUARNEL_BINARY
#error "the headless runs need QUARNEL_BINARY"
#endif

namespace {

namespace fs = std::filesystem;

enum class Damage { Missing, Empty, Half, Head, Flips, Oversized };
// Turn about, one a file, so that each kind meets every sort of file; the
// damages that leave a file to be read come up most.
constexpr Damage kDamages[] = {Damage::Half,  Damage::Flips, Damage::Head, Damage::Missing,
                               Damage::Flips, Damage::Empty, Damage::Half, Damage::Oversized};
constexpr int kDamageKinds = sizeof kDamages / sizeof kDamages[0];

// Frames enough for the title to set up the test race (near frame 130) and
// run it a while.
constexpr int kFrames = 170;
// Frames enough for the race's models to be drawn: its start, near frame 315.
constexpr int kRaceFrames = 340;
constexpr const char kCommonBank[] = "bulk/data/general.bin";
constexpr int kRunsAtOnce = 4;
// The table is run in this many cases, each taking every Nth damage, so no
// one case takes long and they run side by side.
constexpr int kShares = 4;

struct DamageCase {
    std::string file;
    Damage damage;
    // Byte changes for Flips: offset, XOR mask (offsets past the end wrap).
    std::vector<std::pair<size_t, uint8_t>> flips;
    // Whether the file must be refused by name (else a clean run will do).
    bool refused;
    int frames = kFrames;
};

std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes, const DamageCase& c)
{
    switch (c.damage) {
    case Damage::Missing:
    case Damage::Empty:
        return {};
    case Damage::Half:
        bytes.resize(bytes.size() / 2);
        return bytes;
    case Damage::Head:
        bytes.resize(std::min<size_t>(bytes.size(), 7));
        return bytes;
    case Damage::Flips:
        for (auto [at, mask] : c.flips)
            bytes[at % bytes.size()] ^= mask;
        return bytes;
    case Damage::Oversized:
        bytes.resize(kRomImageSize + 1, 0x5A);
        return bytes;
    }
    return bytes;
}

// One damage a file; flips at spots that move with the file.
std::vector<DamageCase> Table(const testdata::DataSet& set)
{
    std::vector<DamageCase> cases;
    for (int i = 0; i < kRomFileCount; ++i) {
        const Damage d = kDamages[i % kDamageKinds];
        DamageCase c{
            kRomFileNames[i], d, {}, d == Damage::Missing || d == Damage::Empty || d == Damage::Oversized};
        if (d == Damage::Flips) {
            for (size_t j = 0; j < 4; ++j)
                c.flips.emplace_back(24 + 97 * (i + 1) * (j + 1), static_cast<uint8_t>(1u << ((i + j) % 8)));
        }
        cases.push_back(c);
    }
    // Flips in the bike's lists, which its load refuses by name (damages of
    // this kind once crashed the race or ran it on NaN).
    cases.push_back({"bikes/bike1.cmp", Damage::Flips, {{1708, 2}, {4497, 2}}, true});
    cases.push_back({"bikes/bike1.cmp", Damage::Half, {}, true});
    // The common bank packs the race's models and textures in one stream, so
    // one flip anywhere may damage every entry after it: a flip in each
    // quarter, and one found to run a model's list out of its entry (the
    // entries it damages are refused by name).
    for (size_t q = 0; q < 4; ++q) {
        const size_t at = (2 * q + 1) * set.files.at(kCommonBank).size() / 8;
        cases.push_back(
            {kCommonBank, Damage::Flips, {{at, static_cast<uint8_t>(2u << (2 * q))}}, false, kRaceFrames});
    }
    cases.push_back({kCommonBank, Damage::Flips, {{11451, 4}}, true, kRaceFrames});
    return cases;
}

std::string Describe(const DamageCase& c)
{
    static const char* const kNames[] = {"missing",        "empty",        "cut to half",
                                         "cut to 7 bytes", "bits flipped", "too large"};
    std::string said = c.file + " " + kNames[static_cast<int>(c.damage)];
    for (auto [at, mask] : c.flips)
        said += ' ' + std::to_string(at) + '^' + std::to_string(mask);
    return said;
}

class DamagedData : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        root_ = fs::temp_directory_path() / ("quarnel-damaged-" + std::to_string(getpid()));
        fs::remove_all(root_);
        set_ = new testdata::DataSet(testdata::BuildDataSet());
        std::string error;
        ASSERT_TRUE(testdata::WriteDataSet(*set_, (root_ / "pristine").string(), &error)) << error;
    }
    static void TearDownTestSuite()
    {
        std::error_code code;
        fs::remove_all(root_, code);
        delete set_;
    }

    struct Outcome {
        bool exited = false;
        int status = -1;
        std::string errors;
    };

    // The case's data folder: the pristine one linked, the damaged file
    // written anew (or left out); then one headless run on it.
    static Outcome Run(const DamageCase& c, int n)
    {
        const fs::path dir = root_ / std::to_string(n);
        fs::create_directories(dir);
        fs::copy(root_ / "pristine", dir / "data",
                 fs::copy_options::recursive | fs::copy_options::create_hard_links);
        fs::remove(dir / "data" / c.file);
        if (c.damage != Damage::Missing) {
            const std::vector<uint8_t> bytes = Damaged(set_->files.at(c.file), c);
            std::ofstream(dir / "data" / c.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        std::ostringstream command;
        command
            << "env -u DISPLAY -u WAYLAND_DISPLAY -u QUARNEL_INPUT QUARNEL_VIDEO=headless QUARNEL_AUDIO=none"
            << " QUARNEL_CLOCK=fixed QUARNEL_DEBUG=0 QUARNEL_TEST_RACE=1 QUARNEL_FRAMES=" << c.frames
            << " QUARNEL_DATA=" << (dir / "data").string() << " QUARNEL_USER_DATA=" << (dir / "user").string()
            << " QUARNEL_CONFIG=" << (dir / "settings").string() << " " << QUARNEL_BINARY
            << " -w320 -h240 >/dev/null 2>" << (dir / "errors").string();
        const int status = std::system(command.str().c_str());
        Outcome outcome;
        outcome.exited = WIFEXITED(status);
        outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
        std::ifstream in(dir / "errors");
        outcome.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::error_code code;
        fs::remove_all(dir, code);
        return outcome;
    }

    static inline fs::path root_;
    static inline testdata::DataSet* set_ = nullptr;
};

TEST_P(DamagedData, EveryDamagedFileEndsInACleanRunOrARefusalNamingIt)
{
    // The bytes the two flips below were found on.
    const std::vector<uint8_t>& bike = set_->files.at("bikes/bike1.cmp");
    ASSERT_TRUE(bike.size() > 4497 && bike[1708] == 0x77 && bike[4497] == 0x74) << "the test bike changed";
    const std::vector<uint8_t>& bank = set_->files.at(kCommonBank);
    ASSERT_TRUE(bank.size() > 11451 && bank[11451] == 19) << "the common bank changed";
    std::vector<DamageCase> cases;
    const std::vector<DamageCase> table = Table(*set_);
    for (size_t i = static_cast<size_t>(GetParam()); i < table.size(); i += kShares)
        cases.push_back(table[i]);
    std::vector<std::future<Outcome>> running(cases.size());
    for (size_t first = 0; first < cases.size(); first += kRunsAtOnce) {
        const size_t last = std::min(cases.size(), first + kRunsAtOnce);
        for (size_t i = first; i < last; ++i)
            running[i] = std::async(std::launch::async, Run, cases[i], static_cast<int>(i));
        for (size_t i = first; i < last; ++i) {
            const DamageCase& c = cases[i];
            const Outcome o = running[i].get();
            SCOPED_TRACE(Describe(c));
            const bool named = o.errors.find('"' + c.file + '"') != std::string::npos;
            EXPECT_TRUE(o.exited && (o.status == 0 || o.status == 1)) << o.errors;
            EXPECT_EQ(o.errors.find("Sanitizer"), std::string::npos) << o.errors;
            EXPECT_EQ(o.errors.find("runtime error"), std::string::npos) << o.errors;
            if (o.status == 1 || c.refused) {
                EXPECT_TRUE(named) << "the file is not named:\n" << o.errors;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Share, DamagedData, ::testing::Range(0, kShares));

}  // namespace
