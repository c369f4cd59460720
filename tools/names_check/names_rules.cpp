/*
 * Reads the list of design names and the list of explained absences, collects the identifiers of
 * the source tree with a small lexer, and compares the two. ReadLists parses both files into a
 * NameList, recording each malformed or unreadable file or line as an error instead of stopping.
 * IdentifiersOfTree feeds each source file to IdentifiersOf and merges the sets, and Check then
 * sorts the names into missing, stale or unknown. The caller checks NameList::errors before
 * calling Check.
 */
#include "tools/names_check/names_rules.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace names_check {

namespace {

bool IsIdentifier(const std::string& s)
{
    // Accepts ASCII letters, digits and underscores with a non-digit first, so "_x1" passes while
    // "1x" and "a-b" fail.
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Calls fn(lineNumber, text) for each line that is not blank or a comment.
template <typename Fn> bool ForEachLine(const fs::path& file, std::vector<std::string>& errors, Fn fn)
{
    std::ifstream in(file);
    if (!in) {
        errors.push_back(file.string() + ": cannot be read");
        return false;
    }
    std::string line;
    // Numbering counts the skipped blank and comment lines too, so an error points at the real
    // line of the file.
    for (int n = 1; std::getline(in, line); n++) {
        std::string text = Trim(line);
        if (!text.empty() && text[0] != '#')
            fn(n, text);
    }
    return true;
}

}  // namespace

NameList ReadLists(const fs::path& names, const fs::path& absent)
{
    NameList lists;
    std::set<std::string> seen;
    // A repeated name is kept once, at its first position, with no error; seen keeps the ordered
    // vector free of duplicates.
    ForEachLine(names, lists.errors, [&](int n, const std::string& text) {
        if (!IsIdentifier(text))
            lists.errors.push_back(names.string() + ":" + std::to_string(n) + ": not a name: " + text);
        else if (seen.insert(text).second)
            lists.names.push_back(text);
    });
    ForEachLine(absent, lists.errors, [&](int n, const std::string& text) {
        // The name ends at the first space or tab, and the rest, trimmed, is the reason. "Foo  not
        // built yet" gives Foo with the reason "not built yet", while a bare "Foo" is an error. A
        // later line for the same name replaces the earlier reason.
        size_t gap = text.find_first_of(" \t");
        std::string name = text.substr(0, gap);
        std::string reason = gap == std::string::npos ? "" : Trim(text.substr(gap));
        if (!IsIdentifier(name) || reason.empty())
            lists.errors.push_back(absent.string() + ":" + std::to_string(n) +
                                   ": expected a name and the reason it is left out: " + text);
        else
            lists.absent[name] = reason;
    });
    return lists;
}

std::set<std::string> IdentifiersOf(const std::string& src)
{
    std::set<std::string> ids;
    size_t i = 0, n = src.size();
    while (i < n) {
        char c = src[i];
        // A line comment is skipped up to its newline, which the last branch then steps over. An
        // unterminated block comment swallows the rest of the source.
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            while (i < n && src[i] != '\n')
                i++;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            size_t end = src.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == 'R' && i + 1 < n && src[i + 1] == '"') {
            // Raw string: R"delim( ... )delim"
            size_t open = src.find('(', i + 2);
            // The text between R" and '(' is the delimiter, so R"x(...)x" ends at )x". A raw
            // string with no '(' stops the whole scan.
            if (open == std::string::npos)
                break;
            std::string close = ")";
            close.append(src, i + 2, open - (i + 2));
            close += '"';
            size_t end = src.find(close, open);
            i = end == std::string::npos ? n : end + close.size();
        } else if (c == '"' || c == '\'') {
            // A backslash skips the next character, so an escaped quote does not end the literal.
            // A newline ends an unterminated literal, and the final step moves past the closing
            // quote or that newline.
            i++;
            while (i < n && src[i] != c && src[i] != '\n')
                i += src[i] == '\\' ? 2 : 1;
            i++;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            // Identifiers are taken whole, keywords and names after '.', '->' or '::' included,
            // since only presence in the code matters.
            size_t b = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(src[i])) || src[i] == '_'))
                i++;
            ids.insert(src.substr(b, i - b));
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // A number with its suffix or digit separators is not a name.
            while (i < n && (std::isalnum(static_cast<unsigned char>(src[i])) || src[i] == '_' ||
                             src[i] == '\'' || src[i] == '.'))
                i++;
        } else {
            i++;
        }
    }
    return ids;
}

std::set<std::string> IdentifiersOfTree(const fs::path& root)
{
    std::set<std::string> ids;
    // Only these eight folders are read, so tests and any other top-level folder are left out. A
    // folder that does not exist is passed over.
    for (const char* folder : {"host", "console", "common", "render", "data", "game", "pc", "tools"}) {
        fs::path dir = root / folder;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".c" && ext != ".cpp"))
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            // merge moves the file's new names into ids. Names already present stay in the
            // temporary set, which is then discarded.
            ids.merge(IdentifiersOf(text.str()));
        }
    }
    return ids;
}

Result Check(const NameList& lists, const std::set<std::string>& identifiers)
{
    Result result;
    // An absence entry suppresses "missing" even when the code has the name, and the second loop
    // reports that case as stale. An absence whose name is not in names.txt is unknown, whether or
    // not the code has it, so only listed names can be stale.
    std::set<std::string> listed(lists.names.begin(), lists.names.end());
    for (const auto& name : lists.names)
        if (!identifiers.count(name) && !lists.absent.count(name))
            result.missing.push_back(name);
    for (const auto& [name, reason] : lists.absent) {
        if (!listed.count(name))
            result.unknown.push_back(name);
        else if (identifiers.count(name))
            result.stale.push_back(name);
    }
    return result;
}

}  // namespace names_check
