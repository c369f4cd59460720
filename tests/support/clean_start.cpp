// The main of every test binary: GoogleTest's, with a listener that gives
// each test case the start a new process would give it, so that a binary run
// whole, in any order (--gtest_shuffle), or ctest's batch of its cases,
// passes as each case would in a process of its own. A test case needs
// nothing for it.
//
// What is put back is what the program finds at its start, and nothing
// more:
//  - console RAM free, writable and reading zero, no data image or other
//    window mapped, the static console records as loaded (RamRestart);
//  - the writable data of the game's code and of the test files (every
//    global, the allocator's, the Tasker's, the arenas', the pools' and the
//    game's own) as it stood when main began: the linker gathers it into two
//    sections (cmake/process_state.ld), kept here at the start;
//  - what the process was started in: its working folder, its environment
//    (a case that names its own data folder, clock or audio output, or takes
//    away the build tree's settings and user data folders, leaves the next
//    case the test command's) and what each signal does.
// Not put back: the host layer's state (its threads, window system and
// sound device live as long as the process), GoogleTest's and the standard
// library's, and a function's local statics once built (a program builds
// them once), found by their guard variables in the binary's own symbol
// table.
// A test suite's SetUpTestSuite runs before its first case: what it leaves
// in the data is kept for the suite's later cases, as a process of its own
// would run it for each.
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/pool_poison.h"
#include "console/os/console_address.h"

extern "C" {
extern char** environ;
extern char __quarnel_state_data_start[] __attribute__((weak));
extern char __quarnel_state_data_end[] __attribute__((weak));
extern char __quarnel_state_bss_start[] __attribute__((weak));
extern char __quarnel_state_bss_end[] __attribute__((weak));
}

namespace {

struct Range {
    char* start;
    size_t size;
};

// The byte copies are made without the address checks: the sections hold
// the sanitizer's red zones between globals too, which are copied as they
// are.
__attribute__((no_sanitize("address"))) void CopyBytes(char* to, const char* from, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        to[i] = from[i];
}

// What the sanitizer held poisoned at the start (the red zones between
// globals, records a pool had marked free): its shadow bytes of the ranges,
// kept and put back with the data, so that what a case poisoned is ordinary
// memory again.
class Poison {
public:
    void Note(const Range& range)
    {
#if defined(QUARNEL_POOL_POISON)
        const Range shadow = Shadow(range);
        regions_.push_back(shadow);
        bytes_.emplace_back(shadow.size);
        CopyBytes(bytes_.back().data(), shadow.start, shadow.size);
#else
        (void)range;
#endif
    }
    void Restore() const
    {
        for (size_t i = 0; i < regions_.size(); ++i)
            CopyBytes(regions_[i].start, bytes_[i].data(), regions_[i].size);
    }

private:
#if defined(QUARNEL_POOL_POISON)
    static Range Shadow(const Range& range)
    {
        size_t scale = 0, offset = 0;
        __asan_get_shadow_mapping(&scale, &offset);
        const uintptr_t first = reinterpret_cast<uintptr_t>(range.start) >> scale;
        const uintptr_t last =
            (reinterpret_cast<uintptr_t>(range.start) + range.size + (size_t{1} << scale) - 1) >> scale;
        return {reinterpret_cast<char*>(first + offset), last - first};
    }
#endif
    std::vector<Range> regions_;
    std::vector<std::vector<char>> bytes_;
};

// Words of the data that now differ from the copy about to be put back and
// might point to memory on the heap: kept, so that the leak check still
// finds what a case left in a global reachable, as it would at the end of a
// process of its own.
std::vector<uintptr_t>* g_reachable = nullptr;

__attribute__((no_sanitize("address"))) void KeepReachable(const char* now, const char* kept, size_t size)
{
    for (size_t at = 0; at + sizeof(uintptr_t) <= size; at += sizeof(uintptr_t)) {
        uintptr_t a, b = 0;
        std::memcpy(&a, now + at, sizeof a);
        if (kept)
            std::memcpy(&b, kept + at, sizeof b);
        if (a != b && a > 0xFFFF)
            g_reachable->push_back(a);
    }
}

// A copy of a section, page by page; a page that reads all zero (most of
// them: untouched zero-initialised data) is not copied.
constexpr size_t kPage = 4096;
using Pages = std::vector<std::unique_ptr<char[]>>;

__attribute__((no_sanitize("address"))) bool AllZero(const char* at, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (at[i] != 0)
            return false;
    return true;
}

__attribute__((no_sanitize("address"))) void Zero(char* at, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        at[i] = 0;
}

// Where the binary itself was loaded, against the addresses its symbol table
// gives (0 for a program linked position-dependent).
uintptr_t LoadBias()
{
    uintptr_t bias = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            *static_cast<uintptr_t*>(out) = info->dlpi_addr;
            return 1;  // the first is the program
        },
        &bias);
    return bias;
}

// The local statics' guard variables and their objects, from the ELF symbol
// table of /proc/self/exe, that lie in the gathered sections.
std::vector<Range> LocalStatics(const std::vector<Range>& sections)
{
    std::vector<Range> found;
    std::FILE* file = std::fopen("/proc/self/exe", "rb");
    if (!file)
        return found;
    std::vector<char> image;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        image.insert(image.end(), chunk, chunk + n);
    std::fclose(file);
    if (image.size() < sizeof(Elf64_Ehdr))
        return found;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_shoff == 0 ||
        header.e_shoff + uint64_t{header.e_shnum} * sizeof(Elf64_Shdr) > image.size())
        return found;
    std::vector<Elf64_Shdr> headers(header.e_shnum);
    std::memcpy(headers.data(), image.data() + header.e_shoff, headers.size() * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& table : headers) {
        if (table.sh_type != SHT_SYMTAB || table.sh_link >= headers.size())
            continue;
        const Elf64_Shdr& strings = headers[table.sh_link];
        if (table.sh_offset + table.sh_size > image.size() ||
            strings.sh_offset + strings.sh_size > image.size())
            continue;
        std::vector<Elf64_Sym> symbols(table.sh_size / sizeof(Elf64_Sym));
        std::memcpy(symbols.data(), image.data() + table.sh_offset, symbols.size() * sizeof(Elf64_Sym));
        auto name = [&](const Elf64_Sym& s) -> std::string {
            if (s.st_name >= strings.sh_size)
                return {};
            return std::string(image.data() + strings.sh_offset + s.st_name);
        };
        const uintptr_t bias = LoadBias();
        std::vector<std::string> guarded;
        for (const Elf64_Sym& s : symbols) {
            const std::string n = name(s);
            if (n.rfind("_ZGVZ", 0) == 0) {
                found.push_back({reinterpret_cast<char*>(s.st_value + bias), s.st_size ? s.st_size : 8});
                guarded.push_back("_Z" + n.substr(4));
            }
        }
        for (const Elf64_Sym& s : symbols) {
            const std::string n = name(s);
            for (const std::string& g : guarded)
                if (n == g)
                    found.push_back({reinterpret_cast<char*>(s.st_value + bias), s.st_size});
        }
    }
    std::vector<Range> inside;
    for (const Range& r : found)
        for (const Range& section : sections)
            if (r.start >= section.start && r.start + r.size <= section.start + section.size)
                inside.push_back(r);
    return inside;
}

// The working folder, the environment and the signals' actions.
class Surroundings {
public:
    void Keep()
    {
        char folder[4096];
        folder_ = getcwd(folder, sizeof folder) ? folder : "";
        environment_ = Environment();
        actions_.clear();
        for (int signal = 1; signal < NSIG; ++signal) {
            struct sigaction action;
            if (sigaction(signal, nullptr, &action) == 0)
                actions_.emplace_back(signal, action);
        }
    }

    void PutBack() const
    {
        if (!folder_.empty() && chdir(folder_.c_str()) != 0)
            std::perror(folder_.c_str());
        const std::vector<std::string> now = Environment();
        for (const std::string& entry : now)
            if (!std::binary_search(environment_.begin(), environment_.end(), entry) &&
                !Has(environment_, Name(entry)))
                unsetenv(Name(entry).c_str());
        for (const std::string& entry : environment_)
            if (!std::binary_search(now.begin(), now.end(), entry))
                setenv(Name(entry).c_str(), entry.c_str() + Name(entry).size() + 1, 1);
        for (const auto& [signal, action] : actions_)
            sigaction(signal, &action, nullptr);
    }

private:
    static std::vector<std::string> Environment()
    {
        std::vector<std::string> entries;
        for (char** entry = environ; entry && *entry; ++entry)
            entries.emplace_back(*entry);
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    static std::string Name(const std::string& entry) { return entry.substr(0, entry.find('=')); }
    static bool Has(const std::vector<std::string>& entries, const std::string& name)
    {
        return std::any_of(entries.begin(), entries.end(),
                           [&](const std::string& e) { return Name(e) == name; });
    }

    std::string folder_;
    std::vector<std::string> environment_;
    std::vector<std::pair<int, struct sigaction>> actions_;
};

class CleanStart : public ::testing::EmptyTestEventListener {
public:
    CleanStart()
    {
        console::RamInit();
        if (__quarnel_state_data_start && __quarnel_state_data_end)
            sections_.push_back({__quarnel_state_data_start,
                                 static_cast<size_t>(__quarnel_state_data_end - __quarnel_state_data_start)});
        if (__quarnel_state_bss_start && __quarnel_state_bss_end)
            sections_.push_back({__quarnel_state_bss_start,
                                 static_cast<size_t>(__quarnel_state_bss_end - __quarnel_state_bss_start)});
    }

private:
    // The copies are made only when a case will run after another: a
    // process of one case (each play-through under ctest) makes none (most
    // of its start-up went on them and on the leak check's scan of them at
    // its end). Nothing of the gathered
    // data has run since main began: GoogleTest has only chosen the cases.
    void OnTestProgramStart(const ::testing::UnitTest& unit) override
    {
        if (unit.test_to_run_count() <= 1 && GTEST_FLAG_GET(repeat) == 1)
            return;
        keptStart_ = true;
        Keep(&atStart_);
        surroundingsAtStart_.Keep();
        for (const Range& r : sections_)
            poison_.Note(r);
        poison_.Note({static_cast<char*>(console::WindowBase(console::kStaticWindow)),
                      console::WindowSize(console::kStaticWindow)});
        g_reachable = new std::vector<uintptr_t>;
    }

    void OnTestSuiteStart(const ::testing::TestSuite& suite) override
    {
        if (anyRun_) {
            PutBack(atStart_);
            surroundingsAtStart_.PutBack();
        }
        anyRun_ = true;
        suiteStarted_ = false;
        suiteRunsMore_ = keptStart_ && suite.test_to_run_count() > 1;
    }

    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (!suiteStarted_) {
            // The state the suite's own set-up left: each of its cases starts
            // from it.
            suiteStarted_ = true;
            if (suiteRunsMore_) {
                Keep(&atSuiteStart_);
                surroundingsAtSuiteStart_.Keep();
            }
            return;
        }
        PutBack(atSuiteStart_);
        surroundingsAtSuiteStart_.PutBack();
    }

    void Keep(std::vector<Pages>* copy) const
    {
        copy->resize(sections_.size());
        for (size_t i = 0; i < sections_.size(); ++i) {
            Pages& pages = (*copy)[i];
            pages.clear();
            for (size_t at = 0; at < sections_[i].size; at += kPage) {
                const size_t size = std::min(kPage, sections_[i].size - at);
                if (AllZero(sections_[i].start + at, size)) {
                    pages.emplace_back();
                    continue;
                }
                pages.emplace_back(new char[size]);
                CopyBytes(pages.back().get(), sections_[i].start + at, size);
            }
        }
    }

    void PutBack(const std::vector<Pages>& copy)
    {
        if (!staticsFound_) {
            staticsFound_ = true;
            kept_ = LocalStatics(sections_);
        }
        console::RamRestart();
        std::vector<std::vector<char>> statics;
        for (const Range& r : kept_) {
            statics.emplace_back(r.size);
            CopyBytes(statics.back().data(), r.start, r.size);
        }
        for (size_t i = 0; i < sections_.size(); ++i) {
            for (size_t page = 0; page < copy[i].size(); ++page) {
                char* at = sections_[i].start + page * kPage;
                const size_t size = std::min(kPage, sections_[i].size - page * kPage);
                const char* kept = copy[i][page].get();
                KeepReachable(at, kept, size);
                if (kept)
                    CopyBytes(at, kept, size);
                else
                    Zero(at, size);
            }
        }
        for (size_t i = 0; i < kept_.size(); ++i)
            CopyBytes(kept_[i].start, statics[i].data(), kept_[i].size);
        poison_.Restore();
    }

    std::vector<Range> sections_;
    std::vector<Range> kept_;
    Poison poison_;
    std::vector<Pages> atStart_;
    std::vector<Pages> atSuiteStart_;
    Surroundings surroundingsAtStart_;
    Surroundings surroundingsAtSuiteStart_;
    bool suiteStarted_ = false;
    bool suiteRunsMore_ = false;
    bool anyRun_ = false;
    bool staticsFound_ = false;
    bool keptStart_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CleanStart);
    return RUN_ALL_TESTS();
}
