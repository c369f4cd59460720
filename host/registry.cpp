/*
 * Keeps registry-style keys and values in memory, loads them from one text settings file on first
 * use, and serves the Reg* calls from that store. Current() does the one read: Parse fills a map
 * keyed by canonical name (root plus lower-cased path). A file that cannot be read or parsed
 * leaves the state read-only, so every later change is refused. Each change goes through Commit,
 * which edits a copy of the store and drops the copy when nothing differs. Otherwise Commit saves
 * the copy through Serialise and an atomic replace, or only marks it unsaved while a
 * RegistryWriteBatch is open. Open keys are numbers that index a table of canonical names.
 */
#include "host/registry.h"
#include "host/named_file.h"
#include "host/replace_file.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// The exact first line every file must have. Serialise writes it, and Parse refuses a file whose
// first line differs.
constexpr std::string_view kMagic = "quarnel-registry 1";
// A first line that starts with this prefix but is not kMagic is reported as another version
// rather than a foreign file.
constexpr std::string_view kMagicPrefix = "quarnel-registry ";
// The read limit passed to ReadNamedFile. RegSetValueEx also caps a single value's data at a
// quarter of it.
constexpr size_t kMaxFileBytes = 1u << 20;
// The longest key path or value name that GoodName accepts, in bytes.
constexpr size_t kMaxNameLength = 255;
// Slot i of the handle table is handed out as kFirstHandle + i, and HandleName rejects anything
// below this.
constexpr uintptr_t kFirstHandle = 0x1000;

// Once parsed or set, type is REG_BINARY or REG_DWORD, and data holds the raw bytes; a DWORD is
// four little-endian bytes.
struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
    // Defaulted equality lets Commit compare whole stores, so a change that alters nothing can be
    // spotted.
    bool operator==(const Value&) const = default;
};

struct Key {
    std::string root;  // "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER"
    std::string path;  // as first created, backslash-separated
    // Values keep the order in which they were first added, and Serialise writes them in that
    // order.
    std::vector<Value> values;
    bool operator==(const Key&) const = default;
};

using Store = std::map<std::string, Key>;  // by canonical name

// NotRead lasts until Current first loads. Writable means the file was missing or parsed cleanly.
// ReadOnly means anything else, and makes Commit refuse every change.
enum class FileState { NotRead, Writable, ReadOnly };

struct Registry {
    FileState state = FileState::NotRead;
    std::string path;
    Store store;
    // A reset entry is a free slot, which NewHandle reuses before growing the table.
    std::vector<std::optional<std::string>> handles;  // canonical names of open keys
    int batchDepth = 0;                               // open RegistryWriteBatch scopes
    bool unsaved = false;                             // changes made inside a batch, not yet in the file
};

Registry g_registry;

// Folds each byte with std::tolower. Every case-insensitive comparison of key and value names goes
// through this.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Refuses names over 255 bytes and any name holding a double quote or a control byte (newline
// among them). An accepted name therefore fits in one quoted field of one line and reads back
// unchanged.
bool GoodName(std::string_view name)
{
    if (name.size() > kMaxNameLength)
        return false;
    for (char c : name)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Joins and tidies a key path: no empty parts, no leading or trailing '\'.
std::optional<std::string> TidyPath(std::string_view base, std::string_view sub)
{
    std::string joined = std::string(base) + "\\" + std::string(sub);
    std::string out;
    size_t i = 0;
    while (i < joined.size()) {
        size_t end = joined.find('\\', i);
        if (end == std::string::npos)
            end = joined.size();
        if (end > i) {
            if (!out.empty())
                out += '\\';
            out.append(joined, i, end - i);
        }
        // Steps past the separator. At the last part end equals the size, so the loop stops.
        i = end + 1;
    }
    // An empty base with an empty sub gives an empty path, which passes here; callers decide
    // whether to refuse it or use it.
    if (!GoodName(out) || out.size() > 4 * kMaxNameLength)
        return std::nullopt;
    return out;
}

// Only the two predefined roots have names. Anything else gives null, and callers then try it as
// an opened handle.
const char* RootName(HKEY key)
{
    if (key == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    if (key == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    return nullptr;
}

// The root is kept as written and the path is lower-cased. HKEY_CURRENT_USER with Software\Game
// gives HKEY_CURRENT_USER\software\game, so any spelling of case finds the same map entry.
std::string Canonical(std::string_view root, std::string_view path)
{
    return std::string(root) + "\\" + Lower(path);
}

// --- The settings file ----------------------------------------------------

bool ExplicitPath()
{
    // True only when QUARNEL_CONFIG is set and not empty; Save then makes no folders.
    const char* path = std::getenv("QUARNEL_CONFIG");
    return path && *path;
}

// Checks QUARNEL_CONFIG first, then XDG_CONFIG_HOME, then HOME plus /.config; the last two count
// only when absolute. It returns an empty string when none applies, and Load takes that to mean no
// file.
std::string DefaultPath()
{
    if (const char* path = std::getenv("QUARNEL_CONFIG"); path && *path)
        return path;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::string(home) + "/.config";
    else
        return {};
    return base + "/quarnel/settings";
}

// Writes two lowercase digits per byte, high nibble first, so {0x1f, 0xa0} gives 1fa0. ParseHex
// reads this back.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Writes the magic line and a comment line, then each key in canonical-name order followed by its
// values. Every line ends with a newline, which Parse demands of the last line.
std::string Serialise(const Store& store)
{
    std::string out(kMagic);
    out += "\n# Settings of the game, in the form of registry keys and values.\n";
    for (const auto& [canonical, key] : store) {
        out += "key " + key.root + " \"" + key.path + "\"\n";
        for (const Value& v : key.values) {
            out += "value \"" + v.name + "\" ";
            // Only a four-byte REG_DWORD is written as a dword. For example, bytes 01 02 00 00
            // give d = 0x201 and the text 0x00000201; any other value is written as binary.
            if (v.type == REG_DWORD && v.data.size() == 4) {
                uint32_t d =
                    v.data[0] | v.data[1] << 8 | v.data[2] << 16 | static_cast<uint32_t>(v.data[3]) << 24;
                char text[16];
                std::snprintf(text, sizeof(text), "0x%08x", d);
                out += "dword ";
                out += text;
            } else {
                out += "binary " + Hex(v.data);
            }
            out += "\n";
        }
    }
    return out;
}

// Reads a quoted name at the start of `rest`, leaving `rest` after it.
bool TakeQuoted(std::string_view& rest, std::string& name)
{
    // The name ends at the next quote, with no escapes; that is why GoodName forbids quotes. Two
    // quotes in a row give an empty name, which is accepted.
    if (rest.size() < 2 || rest[0] != '"')
        return false;
    size_t end = rest.find('"', 1);
    if (end == std::string_view::npos)
        return false;
    name = std::string(rest.substr(1, end - 1));
    rest.remove_prefix(end + 1);
    return GoodName(name);
}

// Skips leading spaces and returns the text up to the next space, leaving rest at that space. An
// exhausted rest gives an empty word, which Parse uses to catch trailing text.
std::string_view TakeWord(std::string_view& rest)
{
    while (!rest.empty() && rest[0] == ' ')
        rest.remove_prefix(1);
    size_t end = rest.find(' ');
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    return word;
}

// Needs an even number of hex digits, in either case. An empty text yields no bytes and succeeds,
// so binary with no data is an empty value.
bool ParseHex(std::string_view text, std::vector<uint8_t>& bytes)
{
    if (text.size() % 2)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t b = 0;
        auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, b, 16);
        if (ec != std::errc() || end != text.data() + i + 2)
            return false;
        bytes.push_back(b);
    }
    return true;
}

// Takes decimal, or hex after a 0x or 0X prefix. The number must fill the whole text and fit in 32
// bits; an overflow makes from_chars fail. 0x00000201 gives 513, stored as 01 02 00 00.
bool ParseDword(std::string_view text, std::vector<uint8_t>& bytes)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint32_t d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return false;
    bytes = {static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8), static_cast<uint8_t>(d >> 16),
             static_cast<uint8_t>(d >> 24)};
    return true;
}

// Parses a whole file. On failure `error` says why and the store is unusable.
bool Parse(std::string_view text, Store& store, std::string& error)
{
    size_t lineEnd = text.find('\n');
    std::string_view first = text.substr(0, lineEnd);
    // mended: a file cut inside its last line (a dword losing digits, a key
    // without its values' line) was taken as it stood and rewritten whole;
    // the game ends every line it writes, so a last line without its end is
    // a cut file.
    if (!text.empty() && text.back() != '\n' && first == kMagic) {
        error = "cut short: its last line has no end";
        return false;
    }
    // A carriage return at the end of a line is dropped, so lines ended with CR LF also parse.
    if (!first.empty() && first.back() == '\r')
        first.remove_suffix(1);
    if (first != kMagic) {
        error = first.substr(0, kMagicPrefix.size()) == kMagicPrefix
                    ? "written by another version of the game"
                    : "not a settings file of this game";
        return false;
    }
    // Points into store; std::map keeps that pointer valid while later keys are inserted. Each
    // value line is added to this key.
    Key* current = nullptr;
    int lineNumber = 1;
    // Each pass drops the previous line and its newline. Because the text ends with a newline, the
    // final pass sees an empty line and skips it.
    while (lineEnd != std::string_view::npos) {
        text.remove_prefix(lineEnd + 1);
        lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        size_t start = line.find_first_not_of(' ');
        // Blank lines and lines whose first non-space character is # are skipped.
        if (start == std::string_view::npos || line[start] == '#')
            continue;
        line.remove_prefix(start);

        auto fail = [&](const char* why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        std::string_view rest = line;
        std::string_view word = TakeWord(rest);
        if (word == "key") {
            std::string_view root = TakeWord(rest);
            if (root != "HKEY_LOCAL_MACHINE" && root != "HKEY_CURRENT_USER")
                return fail("unknown root key");
            while (!rest.empty() && rest[0] == ' ')
                rest.remove_prefix(1);
            std::string path;
            if (!TakeQuoted(rest, path) || !rest.empty())
                return fail("bad key name");
            auto tidy = TidyPath("", path);
            if (!tidy || tidy->empty())
                return fail("bad key name");
            std::string canonical = Canonical(root, *tidy);
            // Keys compare by canonical name, so two key lines that differ only in case count as
            // the same key given twice.
            if (store.count(canonical))
                return fail("key given twice");
            current = &store[canonical];
            current->root = std::string(root);
            current->path = *tidy;
        } else if (word == "value") {
            if (!current)
                return fail("value outside a key");
            while (!rest.empty() && rest[0] == ' ')
                rest.remove_prefix(1);
            Value v;
            if (!TakeQuoted(rest, v.name))
                return fail("bad value name");
            // Value names within one key compare without regard to case.
            for (const Value& other : current->values)
                if (Lower(other.name) == Lower(v.name))
                    return fail("value given twice");
            std::string_view type = TakeWord(rest);
            std::string_view data = TakeWord(rest);
            // Any third word after the type and the data is an error.
            if (!TakeWord(rest).empty())
                return fail("text after the value");
            if (type == "binary") {
                v.type = REG_BINARY;
                if (!ParseHex(data, v.data))
                    return fail("bad hex bytes");
            } else if (type == "dword") {
                v.type = REG_DWORD;
                if (!ParseDword(data, v.data))
                    return fail("bad dword");
            } else {
                return fail("unknown value type");
            }
            current->values.push_back(std::move(v));
        } else {
            return fail("unknown line");
        }
    }
    return true;
}

void Load()
{
    Registry& r = g_registry;
    r.store.clear();
    r.path = DefaultPath();
    // The state is set to ReadOnly before anything can fail. Every return below except the one for
    // a missing file therefore leaves an empty store that refuses changes.
    r.state = FileState::ReadOnly;
    if (r.path.empty()) {
        std::fprintf(stderr, "quarnel: no place for the settings file (set QUARNEL_CONFIG or HOME); "
                             "settings will not be kept\n");
        return;
    }
    // Side files left by earlier runs are cleared before the read.
    host::RemoveLeftoverSideFiles(r.path);
    // mended: a FIFO that nothing writes held the start for ever in silence;
    // only a regular file is read, and anything else is reported.
    std::string text, why;
    const host::NamedFileRead read = host::ReadNamedFile(r.path, kMaxFileBytes, &text, &why);
    // A missing file is no error: the store starts empty and writable, and the first real change
    // creates the file.
    if (read == host::NamedFileRead::Missing) {
        r.state = FileState::Writable;
        return;
    }
    if (read == host::NamedFileRead::Refused) {
        std::fprintf(stderr, "quarnel: cannot read the settings file %s: %s; settings will not be kept\n",
                     r.path.c_str(), why.c_str());
        return;
    }
    // A file over the limit skips parsing and is reported like a damaged one.
    std::string error = read == host::NamedFileRead::TooLarge ? "larger than 1 MB" : "";
    Store store;
    if (error.empty() && Parse(text, store, error)) {
        r.store = std::move(store);
        r.state = FileState::Writable;
        return;
    }
    std::fprintf(
        stderr,
        "quarnel: the settings file %s is ignored (%s); it is left as it is and settings will not be "
        "kept this run\n",
        r.path.c_str(), error.c_str());
}

// Every entry point goes through here, so the first call reads the file once. After ResetRegistry
// the next call reads it again.
Registry& Current()
{
    if (g_registry.state == FileState::NotRead)
        Load();
    return g_registry;
}

// Writes the store to a new file beside the settings file and renames it
// over the old one, so a reader sees the old file or the new, never a part.
bool Save(const Store& store)
{
    const std::string& path = g_registry.path;
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // mended: a file named by QUARNEL_CONFIG in a folder that does not exist
    // had every folder of its path made in silence (a mistyped path made a
    // tree); only the game's own folder in the user's configuration folder
    // is made, and such a path is reported like any other failed write.
    if (!parent.empty() && !ExplicitPath())
        std::filesystem::create_directories(parent, ec);
    std::string text = Serialise(store);
    if (host::ReplaceFileWhole(path, reinterpret_cast<const uint8_t*>(text.data()), text.size()))
        return true;
    std::fprintf(stderr, "quarnel: cannot write the settings file %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
}

// Applies a change to a copy of the store, and keeps it only once saved.
// mended: every change rewrote and flushed the file, even one that changed
// nothing, so each start wrote it eight times; now the file is written only
// when its contents change, and once for a whole batch of changes.
template <typename Change> LONG Commit(Change change)
{
    // Working on a copy means a failed save leaves r.store as the file still holds it.
    Registry& r = Current();
    if (r.state != FileState::Writable)
        return ERROR_ACCESS_DENIED;
    Store next = r.store;
    change(next);
    // Setting a value to the type and bytes it already has yields an equal store, so this returns
    // success without writing.
    if (next == r.store)
        return ERROR_SUCCESS;
    // Inside a batch the change is kept in memory and flagged; the outermost batch writes it when
    // it ends.
    if (r.batchDepth > 0) {
        r.unsaved = true;
    } else if (!Save(next)) {
        return ERROR_WRITE_FAULT;
    }
    r.store = std::move(next);
    return ERROR_SUCCESS;
}

// Takes the lowest free slot and grows the table only when none is free. With slots {a, free, c}
// the key gets slot 1 and handle 0x1001, so closed handle values come back into use.
HKEY NewHandle(const std::string& canonical)
{
    auto& handles = g_registry.handles;
    size_t i = 0;
    while (i < handles.size() && handles[i])
        ++i;
    if (i == handles.size())
        handles.emplace_back();
    handles[i] = canonical;
    return reinterpret_cast<HKEY>(kFirstHandle + i);
}

// The canonical name of an open handle, or null.
const std::string* HandleName(HKEY key)
{
    uintptr_t bits = reinterpret_cast<uintptr_t>(key);
    auto& handles = g_registry.handles;
    // Gives null for values below kFirstHandle, past the table, or in a freed slot. The predefined
    // roots are not in the table, so they also give null here.
    if (bits < kFirstHandle || bits - kFirstHandle >= handles.size() || !handles[bits - kFirstHandle])
        return nullptr;
    return &*handles[bits - kFirstHandle];
}

// Resolves a base key and a sub-key to the root name and tidy path.
bool Resolve(HKEY base, const char* subKey, std::string& root, std::string& path)
{
    std::string basePath;
    if (const char* r = RootName(base)) {
        root = r;
    } else if (const std::string* name = HandleName(base)) {
        // A handle whose key is no longer in the store fails here. That can happen after
        // ResetRegistry reloads a file that lacks the key.
        auto it = Current().store.find(*name);
        if (it == Current().store.end())
            return false;
        root = it->second.root;
        basePath = it->second.path;
    } else {
        return false;
    }
    // A null sub-key means the base key itself; otherwise the sub-key is tidied onto the base's
    // path.
    auto tidy = TidyPath(basePath, subKey ? subKey : "");
    if (!tidy)
        return false;
    path = *tidy;
    return true;
}

Value* FindValue(Key& key, const char* name)
{
    // A null name means the empty-named value. The match ignores case, and the returned pointer
    // lives in key.values only until that vector next grows.
    std::string wanted = Lower(name ? name : "");
    for (Value& v : key.values)
        if (Lower(v.name) == wanted)
            return &v;
    return nullptr;
}

}  // namespace

// Opens an existing key without writing anything. A new key goes in through Commit with no values;
// if the store is read-only or the save fails, that status is returned and no handle is made. Each
// call hands out a new handle, even for a key already open. The reserved, class, options, access
// and security arguments are ignored.
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options,
                    REGSAM access, void* security, HKEY* result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string root, path;
    // Checked before Resolve, so an unknown base gives ERROR_INVALID_HANDLE rather than
    // ERROR_INVALID_PARAMETER.
    if (!RootName(key) && !HandleName(key))
        return ERROR_INVALID_HANDLE;
    if (!Resolve(key, subKey, root, path) || path.empty())
        return ERROR_INVALID_PARAMETER;
    std::string canonical = Canonical(root, path);
    bool exists = Current().store.count(canonical) != 0;
    if (!exists) {
        // Indexing creates the key with no values; Serialise writes such a key as a lone key line.
        LONG status = Commit([&](Store& s) {
            s[canonical].root = root;
            s[canonical].path = path;
        });
        if (status != ERROR_SUCCESS)
            return status;
    }
    if (disposition)
        *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = NewHandle(canonical);
    return ERROR_SUCCESS;
}

// Opens only keys that exist, and any resolve failure, a bad name included, gives
// ERROR_FILE_NOT_FOUND. An empty sub-key on an open handle yields a second handle on the same key.
// On a root it finds nothing, because an empty path is never stored.
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string root, path;
    if (!RootName(key) && !HandleName(key))
        return ERROR_INVALID_HANDLE;
    if (!Resolve(key, subKey, root, path))
        return ERROR_FILE_NOT_FOUND;
    std::string canonical = Canonical(root, path);
    if (!Current().store.count(canonical))
        return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(canonical);
    return ERROR_SUCCESS;
}

// With size but no data, it reports the byte count needed. With data and a *size that is too
// small, it stores the need and returns ERROR_MORE_DATA; a DWORD asked with *size 2 sets *size to
// 4. With neither, only the type is reported.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size)
{
    const std::string* canonical = HandleName(key);
    if (!canonical)
        return ERROR_INVALID_HANDLE;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    auto it = Current().store.find(*canonical);
    Value* value = it == Current().store.end() ? nullptr : FindValue(it->second, name);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value->type;
    DWORD needed = static_cast<DWORD>(value->data.size());
    if (!size)
        return ERROR_SUCCESS;
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data && needed)
        std::memcpy(data, value->data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    const std::string* found = HandleName(key);
    if (!found)
        return ERROR_INVALID_HANDLE;
    std::string canonical = *found;
    std::string valueName = name ? name : "";
    // Accepts only REG_BINARY or REG_DWORD, and a DWORD must be exactly 4 bytes. Data is capped at
    // 262144 bytes, which as hex takes 524288 characters, half the read limit.
    if (!GoodName(valueName) || (type != REG_BINARY && type != REG_DWORD) ||
        (type == REG_DWORD && size != 4) || (size && !data) || size > kMaxFileBytes / 4)
        return ERROR_INVALID_PARAMETER;
    // A handle whose key has left the store gives ERROR_KEY_DELETED before Commit is tried, even
    // when the store is read-only.
    if (!Current().store.count(canonical))
        return ERROR_KEY_DELETED;
    return Commit([&](Store& s) {
        auto it = s.find(canonical);
        // An existing value keeps the spelling of its first name, and only its type and data
        // change. A new value is appended at the end.
        Value* value = FindValue(it->second, valueName.c_str());
        if (!value) {
            it->second.values.emplace_back();
            value = &it->second.values.back();
            value->name = valueName;
        }
        value->type = type;
        value->data.assign(data, data + size);
    });
}

// Frees the slot so that NewHandle can hand out the same number again. Roots and unknown values
// give ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key)
{
    uintptr_t bits = reinterpret_cast<uintptr_t>(key);
    if (!HandleName(key))
        return ERROR_INVALID_HANDLE;
    g_registry.handles[bits - kFirstHandle].reset();
    return ERROR_SUCCESS;
}

namespace host {

std::string SettingsFilePath()
{
    // Triggers the first load when nothing has been read yet.
    return Current().path;
}

void ResetRegistry()
{
    // Open handles and the batch depth survive a reset. Handles whose keys are missing from the
    // reloaded store resolve to nothing.
    g_registry.state = FileState::NotRead;
    g_registry.store.clear();
    g_registry.unsaved = false;
}

RegistryWriteBatch::RegistryWriteBatch()
{
    ++g_registry.batchDepth;
}

RegistryWriteBatch::~RegistryWriteBatch()
{
    // Only the end of the outermost batch, with something unsaved, goes on to write.
    if (--g_registry.batchDepth > 0 || !g_registry.unsaved)
        return;
    g_registry.unsaved = false;
    // When the store is not writable, the pending flag is cleared and nothing is written. A save
    // failure is only printed by Save.
    if (g_registry.state == FileState::Writable)
        Save(g_registry.store);
}

}  // namespace host
