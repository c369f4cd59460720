// quarnel-fuzz-seeds DIR: writes a small starting corpus for every fuzz
// target into DIR/<target>/, made by the test-data builder.
#include "frontend/game_data.h"
#include "frontend/progress_code.h"
#include "frontend/save_block.h"
#include "present/hud/hud_images.h"
#include "tools/testdata/bike_model.h"
#include "tools/testdata/character_model.h"
#include "tools/testdata/course_scenery.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/font_bank.h"
#include "tools/testdata/hud_art.h"
#include "tools/testdata/lamp_textures.h"
#include "tools/testdata/lzhuf_encoder.h"
#include "tools/testdata/lzss_encoder.h"
#include "tools/testdata/menu_pictures.h"
#include "tools/testdata/music_tracks.h"
#include "tools/testdata/object_stream.h"
#include "tools/testdata/packed_directory.h"
#include "tools/testdata/picture_art.h"
#include "tools/testdata/picture_files.h"
#include "tools/testdata/relocatable_block.h"
#include "tools/testdata/resource_bank.h"
#include "tools/testdata/scene_anims.h"
#include "tools/testdata/sprite_bank.h"
#include "tools/testdata/text_bank.h"
#include "tools/testdata/track_file.h"
#include "tools/testdata/wav_file.h"
#include "tools/tool_usage.h"
#include "world/effects/bike_sparks.h"
#include "world/objects/bike_lights.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Makes exactly size deterministic bytes from seed, as runs of one to five copies of a symbol
// drawn from ten: the eight letters, a zero byte and 0xFF. The same seed always yields the same
// bytes, so the corpus is reproducible.
std::vector<uint8_t> Sample(size_t size, uint32_t seed)
{
    std::vector<uint8_t> out;
    // Multiplying spreads nearby seeds (0, 40, 700, 3000) far apart before the first step; the +1
    // keeps seed 0 from starting at 0.
    uint32_t x = seed * 2654435761u + 1;
    while (out.size() < size) {
        // Linear congruential step; unsigned arithmetic wraps modulo 2^32. Only the upper bits are
        // used below, since the low bits of such a generator repeat quickly.
        x = x * 1103515245u + 12345u;
        // Short runs of a few symbols, so that matches occur.
        uint8_t c = static_cast<uint8_t>("abcdefgh\0\xff"[(x >> 16) % 10]);
        // The top byte picks the run length: (x >> 24) % 5 gives 0..4, so runs are 1..5 bytes.
        out.insert(out.end(), 1 + (x >> 24) % 5, c);
    }
    // The last run can overshoot, so the result is trimmed to size; size 0 never enters the loop
    // and returns empty.
    out.resize(size);
    return out;
}

// Puts a fuzz target's leading control bytes (mode, flags, rate) in front of its file, matching
// the order in which each target reads its input: control bytes first, then the rest as the file.
std::vector<uint8_t> Header(std::initializer_list<uint8_t> bytes, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(bytes);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Raw bytes of the text with no terminator, since the targets take the length from the input size.
std::vector<uint8_t> Bytes(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Writes DIR/<target>/seed-<index>; the folder must already exist, which main ensures before any
// seed is written. Reusing an index replaces the earlier seed.
void Write(const fs::path& dir, int index, const std::vector<uint8_t>& bytes)
{
    std::ofstream(dir / ("seed-" + std::to_string(index)), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Builds an indexed picture whose pixel i takes (i * 5 + row) % colours, so every index is below
// colours. For example, width 7, i = 8 is on row 1: (40 + 1) % 20 = 1. colours must be nonzero.
// Palette entry c is (c, 3c, 7c), each wrapped to a byte.
testdata::TestPicture Picture(uint32_t width, uint32_t height, int colours)
{
    testdata::TestPicture p;
    p.width = width;
    p.height = height;
    for (uint32_t i = 0; i < width * height; ++i)
        p.indices.push_back(static_cast<uint8_t>((i * 5 + i / width) % static_cast<uint32_t>(colours)));
    for (int c = 0; c < colours; ++c)
        p.palette.push_back(
            {static_cast<uint8_t>(c), static_cast<uint8_t>(c * 3), static_cast<uint8_t>(c * 7)});
    return p;
}

// The data directory as records of {file, size, scale} and the file's
// first bytes, so that a whole directory fits the fuzzer's input length.
std::vector<uint8_t> DataDirectory(const testdata::DataSet& set, size_t keep, int skip)
{
    std::vector<uint8_t> out;
    // skip leaves one file out of the directory; -1 keeps every file.
    for (int i = 0; i < testdata::kImageFileCount; ++i) {
        if (i == skip)
            continue;
        // at() throws if the data set has no file by that name, which ends the tool.
        const std::vector<uint8_t>& file = set.files.at(testdata::kImageFileNames[static_cast<size_t>(i)]);
        // Only the first keep bytes go in. A 40-byte file with keep 96 gives the record {i, 40, 0,
        // 0} followed by its 40 bytes; the size is written low byte first, and the fourth byte is
        // always 0 here.
        size_t n = std::min(file.size(), keep);
        out.insert(out.end(),
                   {static_cast<uint8_t>(i), static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0});
        out.insert(out.end(), file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return out;
}

std::vector<uint8_t> Rider()
{
    // A root of thirteen words whose last points at the character record.
    testdata::RelocatableBlockBuilder block;
    block.Align(16);
    uint32_t root = block.Here();
    for (int i = 0; i < 12; ++i)
        block.AddWord(static_cast<uint32_t>(i));
    uint32_t pointer = block.AddPointer(0);
    (void)pointer;
    block.SetRoot(root);
    for (int i = 0; i < 20; ++i)
        block.AddWord(0x3F800000);
    return testdata::BuildPackedRomFile(block.Build());
}

// The data set's rider model with its frames moved so the last band runs
// past the end of the file (the loader drops the textures).
std::vector<uint8_t> RiderWithStrayFrames()
{
    std::vector<uint8_t> block = testdata::BuildRiderModelBlock(2);
    uint32_t root = 0;
    std::memcpy(&root, block.data(), 4);
    const auto frames = static_cast<uint32_t>(block.size() - 0x300);
    std::memcpy(block.data() + root + 44, &frames, 4);
    return testdata::BuildPackedRomFile(block);
}

std::vector<uint8_t> Wav16Stereo(uint32_t rate, uint32_t frames)
{
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i) {
        auto s = static_cast<int16_t>((i % 40) * 800 - 16000);
        samples.insert(samples.end(), {s, static_cast<int16_t>(~s)});
    }
    return testdata::BuildWav16(rate, 2, samples);
}

// The readers of files, saves, settings, scripts and the command line.
void WriteReaderSeeds(const fs::path& root)
{
    testdata::DataSet set = testdata::BuildDataSet();
    // Seed 0 keeps up to 96 bytes of every file; seed 1 keeps up to 16 and omits file 24.
    Write(root / "rom-image", 0, DataDirectory(set, 96, -1));
    Write(root / "rom-image", 1, DataDirectory(set, 16, 24));
    // A hand-made record for file 24 holding four bytes, with 1 where DataDirectory writes 0,
    // followed by a record for file 3 with size 0 and no bytes.
    Write(root / "rom-image", 2, {24, 4, 0, 1, 'b', 'u', 'l', 'k', 3, 0, 0, 0});

    // A count of values followed by that many numbers.
    std::string stats = "6 ";
    for (int c : {5, 0, 12, 1, 1, 40})
        stats += std::to_string(c) + " ";
    Write(root / "huff-stats", 0, Header({4, 0}, Bytes(stats)));
    // Claims 256 values but supplies only blanks.
    Write(root / "huff-stats", 1, Header({254, 0}, Bytes("256 " + std::string(256 * 2, ' '))));
    std::string wide = "300 ";
    // 300 values, each c * 7 % 13 and so 0..12; for example, c = 2 gives 1.
    for (int c = 0; c < 300; ++c)
        wide += std::to_string(c * 7 % 13) + " ";
    Write(root / "huff-stats", 2, Header({42, 1}, Bytes(wide)));

    Write(root / "packed-directory", 0, testdata::BuildBulkDirectoryFile());
    // One entry for each packing, so the directory reader reaches the LZSS, LZHUF and stored
    // paths.
    Write(root / "packed-directory", 1,
          testdata::BuildPackedDirectory({{testdata::Packing::Lzss, Sample(900, 3)},
                                          {testdata::Packing::Lzhuf, Sample(700, 4)},
                                          {testdata::Packing::Stored, Sample(20, 5)}}));

    // Strings with numbered placeholders, a doubled percent sign and an embedded newline.
    Write(
        root / "text-bank", 0,
        Header({0}, testdata::BuildTextBank({u"RACE", u"%1 beats %2", u"LAP %1 OF %3", u"100%%", u"a\nb"})));
    // Includes an empty string.
    Write(root / "text-bank", 1, Header({1}, testdata::BuildTextBank({u"ONE", u"", u"THREE %1"})));

    // Three entries, with a display-list resource between two sample entries.
    testdata::BankBuilder bank;
    bank.Add(Sample(40, 6));
    bank.Add(testdata::BuildDisplayListResource({{{0xE7000000, 0}}, {{0xB8000000, 0}, {0xE7000000, 0}}}));
    bank.Add(Sample(16, 7));
    // The header byte runs 0..3; odd values get an LZSS-packed bank, even values a stored one.
    for (uint8_t fetch = 0; fetch < 4; ++fetch)
        Write(
            root / "resource-bank", fetch,
            Header({fetch}, bank.BuildFile(fetch & 1 ? testdata::Packing::Lzss : testdata::Packing::Stored)));
    Write(root / "resource-bank", 4, Header({1}, bank.BuildFile(testdata::Packing::Lzhuf)));
    Write(root / "resource-bank", 5, Header({0}, testdata::BuildCommonBankFile()));

    // The same bike model under header bytes 0, 1 and 2; the rider models below use 3.
    Write(root / "model", 0, Header({0}, testdata::BuildBikeModelFile()));
    Write(root / "model", 1, Header({1}, testdata::BuildBikeModelFile()));
    Write(root / "model", 2, Header({2}, testdata::BuildBikeModelFile()));
    Write(root / "model", 3, Header({3}, Rider()));
    Write(root / "model", 4, Header({0}, testdata::BuildMinimalModelFile()));
    Write(root / "model", 5, Header({3}, testdata::BuildRiderModelFile()));
    // The stray-frames model, so the loader's path that drops the textures is seeded.
    Write(root / "model", 6, Header({3}, RiderWithStrayFrames()));

    testdata::ObjectStreamBuilder stream;
    // One record of each type 0..26 that has a record length; types of length 0 are left out.
    // Positions grow with the type: type 3 is placed with 900, 300, 50, -210.
    for (uint8_t type = 0; type < 27; ++type) {
        if (testdata::ObjectRecordLength(type) != 0)
            stream.Add(type, 1).Placed(static_cast<int16_t>(type * 300), type * 100, 50, -type * 70);
    }
    Write(root / "track-objects", 0, Header({0}, stream.Build()));
    // Flags 1 | 8 select mirrored and the time trial in the track-objects target.
    Write(root / "track-objects", 1, Header({1 | 8}, stream.Build()));
    // Flags 2 give route bits 1, so the target sets g_RouteMask = 1 << 1 = 2; this stream has no
    // terminator.
    Write(root / "track-objects", 2, Header({2}, stream.BuildUnterminated()));
    Write(root / "track-objects", 3, Header({0}, testdata::BuildTracksideCameraStream(0)));
    // The built courses' scenery, with every field of its objects set, plain and mirrored.
    Write(root / "track-objects", 4, Header({0}, testdata::BuildCourseSceneryStream(0)));
    // The scenery of course 3, mirrored by flag bit 0.
    Write(root / "track-objects", 5, Header({1}, testdata::BuildCourseSceneryStream(3)));

    // A stored ghost of 40 samples, trackers on no section, then one whose
    // count runs past the buffer.
    std::vector<uint8_t> ghost(5800, 0);
    // 40 samples of 8 bytes each start at offset 336, so they end at byte 656, well inside the
    // 5800-byte buffer.
    ghost[0] = 3;
    ghost[1] = 1;
    ghost[11] = 40;
    // Bytes 4..7 of the trackers at 64 and 200 are all 0xFF, which the comment above describes as
    // trackers on no section.
    for (size_t tracker : {64u, 200u})
        for (size_t k = 4; k < 8; ++k)
            ghost[tracker + k] = 0xFF;
    for (size_t i = 0; i < 40; ++i) {
        ghost[336 + 8 * i] = static_cast<uint8_t>(0x40 + i);
        ghost[336 + 8 * i + 4] = 0x78;
        ghost[336 + 8 * i + 6] = 0x03;
    }
    Write(root / "ghost-record", 0, ghost);
    // Setting the count's other byte leaves the samples unchanged but makes the count overrun the
    // buffer.
    ghost[10] = 0xFF;
    Write(root / "ghost-record", 1, ghost);

    // Caption texts: a pair, a block, a one-line caption, spaces written '+'.
    const auto units = [](const std::u16string& t) {
        std::vector<uint8_t> out;
        for (char16_t c : t) {
            out.push_back(static_cast<uint8_t>(c & 0xFF));
            out.push_back(static_cast<uint8_t>(c >> 8));
        }
        return out;
    };
    Write(root / "caption-lines", 0, units(u"One+a\nTwo\n\nThree\nFour\nFive\n\nLonely"));
    // Only blank lines, then a single one-line caption.
    Write(root / "caption-lines", 1, units(u"\n\n\nA\n"));

    // The same 7x3, 20-colour picture at three bit depths; the depth is the index, giving seed-8,
    // seed-24 and seed-32.
    for (int bits : {8, 24, 32})
        Write(root / "bitmap", bits, testdata::BuildBitmap(Picture(7, 3, 20), bits));

    // The wav target reads flags then a u16 rate. Flags 1 play with (1 >> 1) % 3 + 1 = 1 loop;
    // flags 3 give 2 loops and flags 5 give 3. Seed 3's flags 0 only parse.
    Write(root / "wav", 0, Header({1, 0x22, 0x56}, testdata::BuildWav(22050, 300)));
    Write(root / "wav", 1, Header({3, 0x40, 0x1F}, testdata::BuildWav(11025, 101)));
    Write(root / "wav", 2, Header({5, 0x44, 0xAC}, Wav16Stereo(44100, 200)));
    Write(root / "wav", 3, Header({0, 0, 0}, Wav16Stereo(8000, 3)));
    int track = 0;
    // Only two named music files are used. Character 8 of the name is 'o' for the .ogg file, so
    // its header byte is 1, while the .flac file gets 0.
    for (const auto& [name, bytes] : testdata::MusicTrackFiles())
        if (name == "track01.flac" || name == "track12.ogg")
            Write(root / "music-track", track++, Header({static_cast<uint8_t>(name[8] == 'o')}, bytes));
    // track already counts the two files, so the wav seed takes the next index.
    Write(root / "music-track", track, Header({2}, Wav16Stereo(44100, 300)));

    InitDefaultSaveData();
    std::vector<uint8_t> save(kSaveBlockSize);
    // The save block holds the defaults that InitDefaultSaveData set up.
    WriteSaveBlock(save.data());
    Write(root / "save-block", 0, save);
    ProgressCode code;
    EncodeProgressCode(code);
    Write(root / "progress-code", 0, Bytes(code));
    // Changing one cup level between the two encodings yields a second, different progress state.
    g_CupLevel[2] = 1;
    EncodeProgressCode(code);
    Write(root / "progress-code", 1, Bytes(code));

    // A registry text: header line, comment, key, dword values in hex and decimal, and a binary
    // value.
    Write(root / "settings", 0,
          Header({0}, Bytes("quarnel-registry 1\n# settings\n"
                            "key HKEY_LOCAL_MACHINE \"Software\\Halvorn Entertainment\\Brevanta\\1.00\"\n"
                            "value \"MedSens\" dword 0x0000004b\nvalue \"MedDZ\" dword 10\n"
                            "value \"cont1analogue\" binary 0100000402000004030000040400000a\n")));
    std::string digital = "value \"cont2digital\" binary ";
    // Fourteen groups of 16 hex digits form a 112-byte binary value.
    for (int i = 0; i < 14; ++i)
        digital += "0080000022000008";
    Write(root / "settings", 1,
          Header({1}, Bytes("quarnel-registry 1\nkey HKEY_LOCAL_MACHINE "
                            "\"Software\\Halvorn Entertainment\\Brevanta\\1.00\"\n" +
                            digital + "\n")));

    Write(root / "input-script", 0,
          Bytes("joystick 0 name pad buttons 4 hats 1 axes x,y,rz\n"
                "at 0 key space down # start\nat 2 key 0x1c up\n"
                "at 1 joy 0 axis rz -0.5\nat 3 joy 0 hat 0 down-left\nat 4 joy 0 button 3 down\n"));
    // Events out of time order, a joystick declared after an event, and a hat given as a number
    // rather than a direction name.
    Write(root / "input-script", 1, Bytes("at 5 key f12 down\njoystick 1\nat 7 joy 0 hat 0 35999\n"));

    Write(root / "command-line", 0, Bytes("-d1 -w800 -h600"));
    // Options without dashes, with signs, and with the value joined to the letter.
    Write(root / "command-line", 1, Bytes("w7680h4320 h+240 d-2"));
    // A number far too large for an int, and a value separated from its option by a space.
    Write(root / "command-line", 2, Bytes("-w99999999999 -h 480"));
}

}  // namespace

int main(int argc, char** argv)
{
    int status = 0;
    // Returns null when the usage is wrong, with the exit status placed in status.
    const char* dir = tools::FolderArgument(
        argc, argv, "usage: quarnel-fuzz-seeds DIR\nWrites a seed corpus for each fuzz target into DIR.\n",
        &status);
    if (!dir)
        return status;
    fs::path root = dir;
    // Every target folder is created first, including ones that receive no seed from this tool,
    // because Write cannot create folders.
    for (const char* target : {"lzss",
                               "lzhuf",
                               "lzhuf-stream",
                               "tga",
                               "tiff",
                               "iff",
                               "huff",
                               "track-geometry",
                               "rom-image",
                               "huff-stats",
                               "packed-directory",
                               "text-bank",
                               "resource-bank",
                               "model",
                               "track-objects",
                               "bitmap",
                               "wav",
                               "save-block",
                               "progress-code",
                               "settings",
                               "input-script",
                               "command-line",
                               "rider-starts",
                               "font-bank",
                               "sprite-bank",
                               "ghost-record",
                               "character-model",
                               "motion-bank",
                               "anim-data",
                               "display-list-bank",
                               "data-lists",
                               "streamed-picture",
                               "track-lights",
                               "menu-floor",
                               "menu-picture-bank",
                               "caption-lines",
                               "hud-images",
                               "lamp-textures",
                               "music-track"})
        fs::create_directories(root / target);

    int i = 0;
    // For each size, mode 0 seeds take indexes 0..3, mode 1 seeds 10..13 and mode 2 seeds 20..23,
    // so the groups never collide.
    for (size_t size : {0, 40, 700, 3000}) {
        std::vector<uint8_t> data = Sample(size, static_cast<uint32_t>(size));
        // Low and high bytes of the size; 3000 gives n = 184 and h = 11 (11 * 256 + 184).
        auto n = static_cast<uint8_t>(size & 255);
        auto h = static_cast<uint8_t>(size >> 8);
        std::vector<uint8_t> lzss = testdata::LzssEncode(data);
        std::vector<uint8_t> lzhuf = testdata::LzhufEncode(data);
        Write(root / "lzss", i, Header({0, n, h, 0xFF, 0xFF}, lzss));
        // Mode 1 carries the packed length truncated to its low byte.
        Write(root / "lzss", i + 10, Header({1, n, h, static_cast<uint8_t>(lzss.size()), 0}, lzss));
        // Mode 2 gets the unpacked data with a zeroed header.
        Write(root / "lzss", i + 20, Header({2, 0, 0, 0, 0}, data));
        Write(root / "lzhuf", i, Header({0, n, h}, lzhuf));
        Write(root / "lzhuf", i + 10, Header({1, n, h}, lzhuf));
        Write(root / "lzhuf", i + 20, Header({2, 0, 0}, data));
        Write(root / "lzhuf-stream", i, Header({0, n, h}, lzhuf));
        // A fixed value stands in place of the real size.
        Write(root / "lzhuf-stream", i + 10, Header({1, 0xFF, 0x0F}, lzhuf));
        ++i;
    }

    i = 0;
    for (uint8_t mode = 0; mode < 5; ++mode) {
        // Pictures grow from 5x3 to 9x7; modes 0 and 1 use 12 colours, later modes 40. Odd modes
        // produce RLE TGA and big-endian TIFF; IFF is compressed for modes 2..4 and PBM only for
        // mode 3.
        testdata::TestPicture p = Picture(5 + mode, 3 + mode, mode < 2 ? 12 : 40);
        Write(root / "tga", i, Header({mode}, testdata::BuildTga(p, {.rle = (mode & 1) != 0})));
        Write(root / "tiff", i, Header({mode}, testdata::BuildTiff(p, {.bigEndian = (mode & 1) != 0})));
        Write(root / "iff", i,
              Header({mode}, testdata::BuildIff(p, {.pbm = mode == 3, .compress = mode > 1})));
        ++i;
    }
    // After the loop i is 5, so these extra TIFF and IFF seeds become seed-5.
    testdata::TestPicture small = Picture(9, 2, 4);
    Write(root / "tiff", i, Header({1}, testdata::BuildTiff(small, {.bitsPerSample = 2, .rowsPerStrip = 1})));
    Write(root / "iff", i,
          Header({2}, testdata::BuildIff(small, {.compress = true, .planes = 2, .mask = true})));

    Write(root / "huff", 0, Header({254, 0, 0}, Sample(200, 1)));
    Write(root / "huff", 1, Header({3, 0, 1}, {0, 0, 1, 0, 2, 0, 0, 0, 1, 0, 2, 0, 1, 0}));
    Write(root / "huff", 2, Header({254, 0, 1}, Sample(300, 2)));
    // A saved tree: root 0 over leaf 1 (symbol 2) and node 2 over leaves 3
    // and 4 (symbols 0 and 1), then some bits.
    Write(root / "huff", 3, {2, 0, 2, 5,    0, 3, 0xFF, 1,    2, 0xFF, 1, 0,    0xFF, 0xFF, 2,    2,
                             0, 3, 4, 0xFF, 1, 2, 0xFF, 0xFF, 0, 1,    2, 0xFF, 0xFF, 1,    0x5A, 0xC3});

    // Group 0 of the sample piece gets a shared texture token and a plain token.
    testdata::TrackPieceDesc piece = testdata::SampleTrackPiece();
    piece.groups[0].tokens.SharedTexture(0, 1);
    piece.groups[0].tokens.Plain(15);
    Write(root / "track-geometry", 0, Header({0}, testdata::BuildTrackFile({piece})));
    // Flags: mirrored, route bits 1 (route mask 2) and two views.
    Write(root / "track-geometry", 1, Header({1 | 2 | 8}, testdata::BuildTrackFile({piece, piece})));
    // Flags: debug texture cheat, camera section 3 (bits 5..7).
    Write(root / "track-geometry", 2, Header({16 | 3 << 5}, testdata::BuildSampleTrackFile(4)));
    // An odd course: a light tree, and mirrored, so its moving sign's script
    // is mirrored too.
    Write(root / "track-geometry", 3, Header({1 | 2 << 5}, testdata::BuildSampleTrackFile(1)));
    const std::vector<uint8_t> lights = testdata::BuildCourseLightData(0);
    // The first eight bytes are the point's x and z, read as two u32 values; seed 0 is the origin.
    Write(root / "track-lights", 0, Header({0, 0, 0, 0, 0, 0, 0, 0}, lights));
    // The same lights lit at a different point.
    Write(root / "track-lights", 1, Header({0x10, 0x27, 0, 0, 0x30, 0xF8, 0xFF, 0xFF}, lights));
    Write(root / "track-lights", 2, Header({0, 0, 0, 0, 0, 0, 0, 0}, testdata::BuildCourseLightData(5)));

    // Start records for slots 0..8 on every route, then one on route 2 only.
    testdata::ObjectStreamBuilder starts;
    // Each start record carries its slot in the S32 field at 20; slots 0..8 sit at positions that
    // move with the slot.
    for (int32_t slot = 0; slot <= 8; ++slot)
        starts.Add(2, 7).Placed(1000, 100 * slot, 48, -200 * slot).S32(20, slot);
    starts.Add(2, 2).Placed(0, 0, 0, 0).S32(20, 1);
    Write(root / "rider-starts", 0, Header({8 << 3}, starts.Build()));
    // Different flag bits from seed 0.
    Write(root / "rider-starts", 1, Header({1 | 2 | 3 << 3}, starts.Build()));
    // The same records without a terminator.
    Write(root / "rider-starts", 2, Header({8 << 3}, starts.BuildUnterminated()));

    const std::vector<uint8_t> font = testdata::BuildSmallFontBank();
    Write(root / "font-bank", 0, Header({8, 0}, font));
    Write(root / "font-bank", 1, Header({12, 1}, font));
    Write(root / "font-bank", 2, Header({0, 0}, font));

    // Frames with palettes of 16 and 256 entries and one frame with none; the first frame's 12
    // pixel bytes match its 4x3 size.
    testdata::SpriteFrameArt four{
        4, std::vector<uint16_t>(16, 0x8001), {{4, 3, -2, 1, std::vector<uint8_t>(12, 5)}}};
    testdata::SpriteFrameArt eight{8, std::vector<uint16_t>(256, 0x0401), {{2, 2, 0, 0, {1, 2, 3, 4}}}};
    testdata::SpriteFrameArt sixteen{16, {}, {{2, 1, 3, 3, {1, 0, 3, 0}}, {1, 1, 0, 0, {7, 0}}}};
    const std::vector<uint8_t> sprites = testdata::BuildSpriteBank({four, eight, sixteen});
    for (uint8_t frame = 0; frame < 3; ++frame)
        Write(root / "sprite-bank", frame, Header({frame, 16, frame}, sprites));
    Write(root / "sprite-bank", 3, Header({4, 11, 1}, testdata::BuildSmallIconBank()));

    for (uint8_t anim = 0; anim < 3; ++anim) {
        // Model slots 0, 5 and 10, each with header bytes that vary with anim.
        const auto slot = static_cast<int>(anim * 5);
        Write(root / "character-model", anim,
              Header({static_cast<uint8_t>(anim * 3), static_cast<uint8_t>(anim * 90), anim},
                     testdata::BuildCharacterModelFile(slot)));
        Write(root / "motion-bank", anim,
              Header({static_cast<uint8_t>(anim * 3 + 0x61), static_cast<uint8_t>(anim * 70), anim, 30},
                     testdata::BuildAnimationBankFile()));
    }
    Write(root / "anim-data", 0, Header({12}, testdata::BuildFrontEndSceneAnim()));
    Write(root / "anim-data", 1, Header({40}, testdata::BuildCutSceneAnim()));
    Write(root / "anim-data", 2, Header({8}, testdata::BuildTrackAnim(testdata::kAnimatedTrack)));
    Write(root / "display-list-bank", 0, testdata::BuildSampleListBank());
    // A four-byte bank that is all zero.
    Write(root / "display-list-bank", 1, {0, 0, 0, 0});
    // The header byte picks the kind of file: bike model, rider model, list bank or common bank.
    Write(root / "data-lists", 0, Header({0}, testdata::BuildBikeModelFile()));
    Write(root / "data-lists", 1, Header({1}, testdata::BuildRiderModelFile()));
    Write(root / "data-lists", 2, Header({2}, testdata::BuildSampleListBank()));
    Write(root / "data-lists", 3, Header({3}, testdata::BuildCommonBank()));
    const std::vector<uint8_t> floor = testdata::BuildMenuFloor();
    Write(root / "menu-floor", 0, floor);
    // Only the first 600 bytes of the floor; the floor must be at least that long.
    Write(root / "menu-floor", 1, std::vector<uint8_t>(floor.begin(), floor.begin() + 600));
    const std::vector<uint8_t> tokens = testdata::PictureTokens(
        {{{{0, 0, 0, 1, 2, 3}, {9, 0, 0, 4, 5, 6}, {0, 9, 0, 7, 8, 9}}, {{0, 1, 2}}}});
    Write(root / "streamed-picture", 0, Header({0, 0}, testdata::BuildSamplePicture()));
    Write(root / "streamed-picture", 1, Header({1, 0}, tokens));
    Write(root / "streamed-picture", 2, Header({3, 2}, tokens));
    // One picture record: load list at 24 (read 8 bytes on), header at 48.
    Write(root / "menu-picture-bank", 0,
          {0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0, 24, 0, 0, 0, 48, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0, 0,
           0, 0, 0, 0, 0, 0, 0, 0xB8, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 32, 0, 16, 0, 0, 0, 0, 0});
    // Like seed 0 but 24 bytes long: the load-list field at 12 is 0xFFFF and the header field at
    // 16 is 8.
    Write(root / "menu-picture-bank", 1,
          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0});

    // The HUD's entries at their places in an unpacked common bank: whole,
    // then with the panel atlas cut short.
    for (int cut = 0; cut < 2; ++cut) {
        testdata::BankBuilder hud;
        // Empty entries pad the bank so that HUD image id lands at entry kHudImageEntryBase + id.
        while (hud.Count() < kHudImageEntryBase)
            hud.Add({});
        for (int id = 0; id < kHudImageCount; ++id) {
            std::vector<uint8_t> entry = testdata::BuildHudImage(id);
            // The cut seed halves only the panel atlas.
            if (cut && id == kHudImagePanels)
                entry.resize(entry.size() / 2);
            hud.Add(entry);
        }
        // The gauge runs follow the last image.
        hud.Add(testdata::BuildHudGaugeRuns());
        Write(root / "hud-images", cut, hud.Build());
    }

    // The lamps' and sparks' textures at their places in an unpacked common
    // bank: whole, then with the trail strip cut short.
    for (int cut = 0; cut < 2; ++cut) {
        testdata::BankBuilder lamps;
        // Pads up to the first lamp entry; the spark texture lands at its own entry only when that
        // entry comes before the lamps.
        while (lamps.Count() < kLampTextureFormats[0].entry)
            lamps.Add(lamps.Count() == kSparkTextureFormat.entry ? testdata::BuildSparkTexture()
                                                                 : std::vector<uint8_t>{});
        for (int lamp = 0; lamp < kLampTextures; ++lamp) {
            std::vector<uint8_t> texture = testdata::BuildLampTexture(lamp);
            // The cut seed drops only the last byte of the trail strip.
            if (cut && lamp == kLampTrailTexture)
                texture.resize(texture.size() - 1);
            lamps.Add(texture);
        }
        Write(root / "lamp-textures", cut, lamps.Build());
    }

    // The reader seeds go under the same root, into folders that were created above.
    WriteReaderSeeds(root);
    return 0;
}
