/*
 * Parses a text script of joystick declarations and timed input events into a ScriptInputSource,
 * then replays those events as keyboard and joystick state. Each line loses its '#' comment and is
 * split into words; a fresh Parser either appends a JoystickDesc or fills one Event, and a bad
 * line is reported as name:line and skipped. Events go into two lists, one keyed by pass number
 * and one by milliseconds, each stably sorted by that key. ReadKeyboard and ReadJoystick first
 * apply every event that has come due, and NextPass advances the pass counter that the pass list
 * is compared against.
 */
#include "host/input_script.h"

#include "host/millisecond_clock.h"
#include "host/named_file.h"
#include "host/scan_codes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace host {
namespace {

// Cap handed to ReadNamedFile: 16 MiB.
constexpr size_t kMaxScriptBytes = 16u << 20;
// Upper bound for an 'at' time, whether it is a pass number or milliseconds (2^40).
constexpr uint64_t kMaxPass = 1ull << 40;

// A word's position here is the axis number: the bit it sets in axisMask and the index into a
// sample's axes.
const char* const kAxisWords[kSourceAxes] = {"x", "y", "z", "rx", "ry", "rz", "slider0", "slider1"};

struct HatWord {
    const char* word;
    int32_t value;
};
// Hat positions in hundredths of a degree clockwise from up (right is 9000, 90.00 degrees); both
// spellings of centre give kHatCentred.
const HatWord kHatWords[] = {
    {"centre", kHatCentred}, {"center", kHatCentred}, {"up", 0},       {"up-right", 4500},
    {"right", 9000},         {"down-right", 13500},   {"down", 18000}, {"down-left", 22500},
    {"left", 27000},         {"up-left", 31500},
};

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Splits on runs of whitespace, so a trailing '\r' from CRLF text is dropped. The views point into
// `line`, which must outlive them; an empty or blank line gives no words.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A whole word as an unsigned integer (decimal, or hex after 0x).
bool ParseUnsigned(std::string_view word, uint64_t& value)
{
    int base = 10;
    // The size check means a bare "0x" stays base 10 and fails at the 'x'. from_chars takes no
    // sign, so "-1" fails, and a value too large for 64 bits fails as out of range.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    if (word.empty())
        return false;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    return ec == std::errc() && end == word.data() + word.size();
}

// Accepts 0 to limit - 1: with limit 16, "15" and "0xf" pass but "16" fails; a limit of 0 accepts
// nothing.
bool ParseIndex(std::string_view word, int limit, int& value)
{
    uint64_t v = 0;
    if (!ParseUnsigned(word, v) || v >= static_cast<uint64_t>(limit))
        return false;
    value = static_cast<int>(v);
    return true;
}

// from_chars rejects a leading '+', so it is skipped by hand. "+1" and "-0.5" pass; "1.5" fails
// the range check, and "inf" parses but fails isfinite.
bool ParseAxisValue(std::string_view word, float& value)
{
    double v = 0.0;
    const char* first = word.data();
    if (!word.empty() && word[0] == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v) || v < -1.0 || v > 1.0)
        return false;
    value = static_cast<float>(v);
    return true;
}

// Case-insensitive; -1 for a word that is not an axis.
int AxisByWord(std::string_view word)
{
    std::string w = Lower(word);
    for (int i = 0; i < kSourceAxes; ++i)
        if (w == kAxisWords[i])
            return i;
    return -1;
}

// Named directions are tried first, case-insensitively; otherwise a number 0 to 35999.
bool ParseHat(std::string_view word, int32_t& value)
{
    std::string w = Lower(word);
    for (const HatWord& h : kHatWords)
        if (w == h.word) {
            value = h.value;
            return true;
        }
    uint64_t v = 0;
    if (!ParseUnsigned(word, v) || v >= 36000)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool ParseUpDown(std::string_view word, bool& down)
{
    std::string w = Lower(word);
    if (w == "down" || w == "up") {
        down = w == "down";
        return true;
    }
    return false;
}

// Built per line around that line's Event and the joystick list shared across lines.
class Parser {
public:
    Parser(ScriptInputSource::Event& event, std::vector<JoystickDesc>& joysticks)
        : event_(event), joysticks_(joysticks)
    {
    }

    // Returns an empty string when the line is good, else the reason.
    std::string Declare(const std::vector<std::string_view>& w)
    {
        // The number must equal the count already declared, so joysticks go 0, 1, 2 in order:
        // after 0 and 1, "joystick 3" fails with "next is 2".
        int n = 0;
        if (w.size() < 2 || !ParseIndex(w[1], kScriptMaxJoysticks, n))
            return "joystick needs a number 0 to 15";
        if (n != static_cast<int>(joysticks_.size()))
            return "joystick " + std::to_string(n) + " declared out of order (next is " +
                   std::to_string(joysticks_.size()) + ")";
        // Defaults before any settings: axes x and y (mask 0x3), 12 buttons, one hat.
        JoystickDesc desc;
        desc.name = "Script joystick " + std::to_string(n);
        desc.axisMask = 0x3;
        desc.buttons = 12;
        desc.hats = 1;
        // Settings follow the number as key and value pairs; a later repeat of a key wins. An
        // error anywhere leaves the joystick undeclared.
        for (size_t i = 2; i < w.size(); i += 2) {
            if (i + 1 >= w.size())
                return std::string(1, '\'').append(w[i]).append("' needs a value");
            std::string key = Lower(w[i]);
            std::string_view value = w[i + 1];
            if (key == "name") {
                // The value is one word, so a name cannot hold spaces.
                desc.name = std::string(value);
            } else if (key == "buttons") {
                // The limit is one past kSourceButtons, so kSourceButtons itself is allowed.
                if (!ParseIndex(value, kSourceButtons + 1, desc.buttons))
                    return "buttons must be 0 to 128";
            } else if (key == "hats") {
                if (!ParseIndex(value, kSourceHats + 1, desc.hats))
                    return "hats must be 0 to 4";
            } else if (key == "axes") {
                // 'axes' replaces the default mask; commas count as separators, so "x,rz" gives
                // bits 0 and 5, mask 0x21, and "," alone gives mask 0.
                desc.axisMask = 0;
                std::string list(value);
                std::replace(list.begin(), list.end(), ',', ' ');
                for (std::string_view axis : Words(list)) {
                    int a = AxisByWord(axis);
                    if (a < 0)
                        return "unknown axis '" + std::string(axis) + "'";
                    desc.axisMask |= 1u << a;
                }
            } else {
                return "unknown joystick setting '" + std::string(w[i]) + "'";
            }
        }
        joysticks_.push_back(desc);
        return {};
    }

    std::string At(const std::vector<std::string_view>& w)
    {
        // With fewer than three words `when` stays empty and fails to parse. The "ms" suffix is
        // matched case-insensitively and needs at least one character before it: "1500ms" is timed
        // with 1500, while a bare "ms" is not timed and then fails as a number.
        std::string_view when = w.size() < 3 ? std::string_view() : w[1];
        timed_ = when.size() > 2 && Lower(when.substr(when.size() - 2)) == "ms";
        if (timed_)
            when.remove_suffix(2);
        // event_.pass holds a pass number or milliseconds, depending on Timed().
        if (w.size() < 3 || !ParseUnsigned(when, event_.pass) || event_.pass > kMaxPass)
            return "'at' needs a pass number or milliseconds (1500ms)";
        std::string what = Lower(w[2]);
        if (what == "key")
            return Key(w);
        if (what == "joy")
            return Joy(w);
        return "unknown event '" + std::string(w[2]) + "'";
    }

    // Whether the last 'at' line was timed in milliseconds.
    bool Timed() const { return timed_; }

private:
    std::string Key(const std::vector<std::string_view>& w)
    {
        if (w.size() != 5)
            return "expected: at <time> key <name|code> down|up";
        // A scan code name is tried first, then a number 1 to 255: "0x1c" gives 28.
        int code = ScanCodeByName(w[3]);
        uint64_t number = 0;
        if (code < 0 && ParseUnsigned(w[3], number) && number >= 1 && number <= 255)
            code = static_cast<int>(number);
        if (code < 0)
            return "unknown key '" + std::string(w[3]) + "'";
        if (!ParseUpDown(w[4], event_.down))
            return "a key goes 'down' or 'up'";
        event_.kind = ScriptInputSource::EventKind::Key;
        event_.index = code;
        return {};
    }

    std::string Joy(const std::vector<std::string_view>& w)
    {
        if (w.size() < 6)
            return "expected: at <time> joy <n> button|axis|hat ...";
        // Only joysticks declared on earlier lines count, since the list grows line by line.
        if (!ParseIndex(w[3], static_cast<int>(joysticks_.size()), event_.joystick))
            return "joystick '" + std::string(w[3]) + "' is not declared";
        const JoystickDesc& desc = joysticks_[event_.joystick];
        std::string what = Lower(w[4]);
        if (what == "button") {
            if (w.size() != 7)
                return "expected: at <time> joy <n> button <b> down|up";
            if (!ParseIndex(w[5], desc.buttons, event_.index))
                return "joystick " + std::to_string(event_.joystick) + " has no button '" +
                       std::string(w[5]) + "'";
            if (!ParseUpDown(w[6], event_.down))
                return "a button goes 'down' or 'up'";
            event_.kind = ScriptInputSource::EventKind::Button;
            return {};
        }
        if (what == "axis") {
            if (w.size() != 7)
                return "expected: at <time> joy <n> axis <name> <-1.0..1.0>";
            event_.index = AxisByWord(w[5]);
            // The axis must be named and present in this joystick's mask.
            if (event_.index < 0 || !((desc.axisMask >> event_.index) & 1))
                return "joystick " + std::to_string(event_.joystick) + " has no axis '" + std::string(w[5]) +
                       "'";
            if (!ParseAxisValue(w[6], event_.axis))
                return "an axis position is a number from -1.0 to 1.0";
            event_.kind = ScriptInputSource::EventKind::Axis;
            return {};
        }
        if (what == "hat") {
            if (w.size() != 7)
                return "expected: at <time> joy <n> hat <h> <direction|hundredths>";
            if (!ParseIndex(w[5], desc.hats, event_.index))
                return "joystick " + std::to_string(event_.joystick) + " has no hat '" + std::string(w[5]) +
                       "'";
            if (!ParseHat(w[6], event_.hat))
                return "a hat position is centre, a direction such as up-left, or 0 to 35999";
            event_.kind = ScriptInputSource::EventKind::Hat;
            return {};
        }
        return "unknown joystick control '" + std::string(w[4]) + "'";
    }

    ScriptInputSource::Event& event_;
    std::vector<JoystickDesc>& joysticks_;
    bool timed_ = false;
};

}  // namespace

// Pass-keyed events stamp a key change with the current clock; timed events use their own
// millisecond value, narrowed to 32 bits.
void ScriptInputSource::Apply(const Event& e, bool timed)
{
    switch (e.kind) {
    case EventKind::Key:
        keys_[e.index] = e.down ? 0x80 : 0x00;
        keyChanges_.Changed(e.index, e.down, static_cast<uint32_t>(timed ? e.pass : timeGetTime()));
        break;
    case EventKind::Button:
        samples_[e.joystick].buttons[e.index] = e.down ? 1 : 0;
        break;
    case EventKind::Axis:
        samples_[e.joystick].axes[e.index] = e.axis;
        break;
    case EventKind::Hat:
        samples_[e.joystick].hats[e.index] = e.hat;
        break;
    }
}

// Both lists are sorted, so each loop stops at the first event not yet due and `next_` never goes
// back. Timed events are compared with the timeGetTime() value itself.
void ScriptInputSource::ApplyDue()
{
    for (; next_ < events_.size() && events_[next_].pass <= pass_; ++next_)
        Apply(events_[next_], false);
    // Once the timed list is used up, the clock is not read again.
    if (nextTimed_ == timedEvents_.size())
        return;
    const uint64_t now = timeGetTime();
    for (; nextTimed_ < timedEvents_.size() && timedEvents_[nextTimed_].pass <= now; ++nextTimed_)
        Apply(timedEvents_[nextTimed_], true);
}

void ScriptInputSource::ReadKeyboard(uint8_t keys[kSourceKeys])
{
    // Due events are applied first so the copy reflects them; keyChanges_ then gets the copy with
    // the current time.
    ApplyDue();
    std::memcpy(keys, keys_, kSourceKeys);
    keyChanges_.Read(keys, timeGetTime());
}

int ScriptInputSource::JoystickCount() const
{
    return static_cast<int>(joysticks_.size());
}

JoystickDesc ScriptInputSource::DescribeJoystick(int joystick) const
{
    // An out-of-range index gives a default-constructed JoystickDesc.
    if (joystick < 0 || joystick >= JoystickCount())
        return {};
    return joysticks_[joystick];
}

bool ScriptInputSource::ReadJoystick(int joystick, JoystickSample& sample)
{
    if (joystick < 0 || joystick >= JoystickCount())
        return false;
    // Due events are applied only after the range check, so a bad index changes nothing.
    ApplyDue();
    sample = samples_[joystick];
    return true;
}

void ScriptInputSource::NextPass()
{
    // Events whose pass equals the new pass_ are applied at the next read, not here.
    keyChanges_.Advance();
    ++pass_;
}

std::unique_ptr<ScriptInputSource> ParseInputScript(std::string_view text, std::string_view name,
                                                    std::vector<std::string>* errors)
{
    // Lines are counted from 1, blank and comment-only lines included, so reported numbers match
    // the text.
    auto source = std::make_unique<ScriptInputSource>();
    int lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        // '#' anywhere starts a comment, so no word, not even a name, can hold one.
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        std::vector<std::string_view> w = Words(line);
        if (w.empty())
            continue;

        // Each line parses into a fresh Event; a failing line leaves nothing behind but a joystick
        // only Declare could have added, and it adds none on error.
        ScriptInputSource::Event event;
        Parser parser(event, source->joysticks_);
        std::string head = Lower(w[0]);
        std::string reason;
        if (head == "joystick")
            reason = parser.Declare(w);
        else if (head == "at")
            reason = parser.At(w);
        else
            reason = "unknown statement '" + std::string(w[0]) + "'";

        if (!reason.empty()) {
            if (errors)
                errors->push_back(std::string(name) + ":" + std::to_string(lineNumber) + ": " + reason);
            continue;
        }
        // Only 'at' lines produce events; declarations were already appended by Declare.
        if (head == "at")
            (parser.Timed() ? source->timedEvents_ : source->events_).push_back(event);
    }
    // A stable sort keeps script order among events with the same pass or millisecond value.
    for (auto* events : {&source->events_, &source->timedEvents_})
        std::stable_sort(events->begin(), events->end(),
                         [](const ScriptInputSource::Event& a, const ScriptInputSource::Event& b) {
                             return a.pass < b.pass;
                         });
    // One sample per declared joystick, with every hat starting centred.
    source->samples_.resize(source->joysticks_.size());
    for (JoystickSample& sample : source->samples_)
        std::fill(std::begin(sample.hats), std::end(sample.hats), kHatCentred);
    return source;
}

std::unique_ptr<ScriptInputSource> LoadInputScript(const std::string& path)
{
    // mended: a folder opened as a stream that reads nothing and ran as an
    // empty script, and a FIFO that nothing writes held the start for ever,
    // both in silence; only a regular file is read, anything else reported.
    std::string text, why;
    // Only a successful read goes on to parsing; the other results print `why` or the size limit
    // and give null.
    switch (ReadNamedFile(path, kMaxScriptBytes, &text, &why)) {
    case NamedFileRead::Read:
        break;
    case NamedFileRead::TooLarge:
        std::fprintf(stderr, "quarnel: the input script %s is larger than %zu bytes\n", path.c_str(),
                     kMaxScriptBytes);
        return nullptr;
    case NamedFileRead::Missing:
    case NamedFileRead::Refused:
        std::fprintf(stderr, "quarnel: cannot read the input script %s: %s\n", path.c_str(), why.c_str());
        return nullptr;
    }
    // Line errors do not fail the load: a script whose lines all fail still gives a source, with
    // no joysticks and no events.
    std::vector<std::string> errors;
    auto source = ParseInputScript(text, path, &errors);
    for (const std::string& error : errors)
        std::fprintf(stderr, "quarnel: input script %s (line skipped)\n", error.c_str());
    return source;
}

}  // namespace host
