/*
 * Finds files that use a name declared by one game subsystem's public header without including
 * that header, and can insert the missing include lines. GameNames runs every header of the header
 * folders through Strip, Tokenize and Collect, then maps each name declared in exactly one public
 * header under game/ to that header. CheckTree runs CheckFile on each source of the requested
 * paths: it resolves the file's quoted includes with the include_check helpers, tokenizes the
 * stripped text and reports the first use of each header not included. AddIncludes rewrites the
 * files of a list of findings, placing the new lines beside their existing includes.
 */
#include "tools/symbol_include_check/symbol_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "tools/include_check/include_rules.h"

namespace fs = std::filesystem;

namespace symbol_include_check {
namespace {

// Every folder whose headers can declare a name; only those under game/ are
// checked for, the others make a name ambiguous.
constexpr std::array kHeaderFolders{"host", "console", "common", "render", "data", "game", "pc"};

// A token and the 1-based line it starts on. Strip keeps every newline, so these lines match the
// file on disk.
struct Token {
    std::string text;
    int line;
};

bool IsIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Only the first character is tested. Tokenize yields a token starting with a letter or underscore
// only for a whole identifier, so for its tokens this means an identifier, and punctuation and
// numbers fail.
bool IsIdentifier(const std::string& s)
{
    return !s.empty() && IsIdentStart(s[0]);
}

std::string ReadFile(const fs::path& path)
{
    // Binary mode passes the bytes to Strip unchanged, carriage returns included.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text with comments, string and character literals and preprocessor
// lines blanked (newlines kept, so lines still count). The names #define'd
// are handed back apart.
std::string Strip(const std::string& in, std::vector<std::string>* macros)
{
    // out starts as a copy, and only characters inside skipped spans become spaces, so every
    // offset and line in out matches the input.
    std::string out = in;
    size_t i = 0;
    bool lineStart = true;
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < out.size(); ++k) {
            if (out[k] != '\n')
                out[k] = ' ';
        }
    };
    while (i < in.size()) {
        char c = in[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        // Leading blanks leave lineStart set, so an indented '#' still opens a directive.
        if (lineStart && (c == ' ' || c == '\t')) {
            ++i;
            continue;
        }
        if (lineStart && c == '#') {
            // A directive runs to the end of its line and its continuations.
            size_t end = i;
            while (end < in.size() && in[end] != '\n') {
                // A backslash directly before a newline joins the next line, so a multi-line
                // #define is blanked as a whole.
                if (in[end] == '\\' && end + 1 < in.size() && in[end + 1] == '\n')
                    ++end;
                ++end;
            }
            std::string_view directive(in.data() + i, end - i);
            size_t word = directive.find_first_not_of("# \t");
            // For "#  define FOO(x) ..." the word after '#' and the blanks is define, and the
            // identifier characters after it give FOO; the parameter list is not part of the name.
            // macros is null when the caller does not want the names.
            if (macros && word != std::string_view::npos && directive.substr(word, 6) == "define") {
                size_t name = directive.find_first_not_of(" \t", word + 6);
                size_t nameEnd = name;
                while (nameEnd < directive.size() && IsIdentChar(directive[nameEnd]))
                    ++nameEnd;
                if (name != std::string_view::npos && nameEnd > name)
                    macros->emplace_back(directive.substr(name, nameEnd - name));
            }
            blank(i, end);
            i = end;
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < in.size() && in[i + 1] == '/') {
            size_t end = in.find('\n', i);
            end = end == std::string::npos ? in.size() : end;
            blank(i, end);
            i = end;
        } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '*') {
            size_t end = in.find("*/", i + 2);
            end = end == std::string::npos ? in.size() : end + 2;
            blank(i, end);
            i = end;
        } else if (c == 'R' && i + 1 < in.size() && in[i + 1] == '"' && (i == 0 || !IsIdentChar(in[i - 1]))) {
            size_t open = in.find('(', i + 2);
            if (open == std::string::npos)
                open = in.size();
            std::string close = ")";
            close.append(in, i + 2, open - i - 2);
            close += '"';
            size_t end = in.find(close, open);
            end = end == std::string::npos ? in.size() : end + close.size();
            // Blanking starts after the R, which stays behind as a one-letter token. An
            // unterminated raw string is blanked to the end of the text.
            blank(i + 1, end);
            i = end;
        } else if (c == '"' ||
                   (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(in[i - 1]))))) {
            // A quote after a hex digit is a digit separator (1'000).
            size_t end = i + 1;
            // A backslash skips the escaped character, and the literal ends at the matching quote
            // or, if unterminated, at the newline. The quotes stay and only their contents are
            // blanked, so "abc" becomes a quote, three spaces and a quote.
            while (end < in.size() && in[end] != c && in[end] != '\n')
                end += in[end] == '\\' ? 2 : 1;
            // min stops end from passing the text's end when a literal runs to the last character.
            end = std::min(end + 1, in.size());
            blank(i + 1, end - 1);
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

// Splits stripped text into identifiers, numbers, the two-character tokens :: and ->, and single
// characters. Whitespace only moves the position, and each newline advances the line counter.
std::vector<Token> Tokenize(const std::string& text)
{
    std::vector<Token> out;
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (IsIdentStart(c)) {
            size_t end = i;
            while (end < text.size() && IsIdentChar(text[end]))
                ++end;
            out.push_back({text.substr(i, end - i), line});
            i = end;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t end = i;
            // A number swallows letters, dots and digit separators, so 1.5f and 0x1'F0 are one
            // token each and never look like names.
            while (end < text.size() && (IsIdentChar(text[end]) || text[end] == '.' || text[end] == '\''))
                ++end;
            out.push_back({text.substr(i, end - i), line});
            i = end;
        } else if ((c == ':' || c == '-') && i + 1 < text.size() && text[i + 1] == (c == ':' ? ':' : '>')) {
            out.push_back({text.substr(i, 2), line});
            i += 2;
        } else {
            out.push_back({std::string(1, c), line});
            ++i;
        }
    }
    return out;
}

// Words that can sit where DeclaredName and Declare look for a name but are never one. A candidate
// equal to any of them is discarded.
bool IsKeyword(const std::string& s)
{
    static const std::set<std::string> kWords{
        "alignas",   "alignof",       "auto",      "bool",      "char",          "const",   "constexpr",
        "consteval", "decltype",      "double",    "explicit",  "extern",        "float",   "inline",
        "int",       "long",          "noexcept",  "operator",  "return",        "short",   "signed",
        "sizeof",    "static",        "struct",    "class",     "enum",          "union",   "template",
        "typename",  "unsigned",      "void",      "volatile",  "using",         "typedef", "override",
        "final",     "static_assert", "constinit", "namespace", "__attribute__", "if",      "while",
        "for",       "switch",        "new",       "delete",    "this",          "throw",   "true",
        "false",     "nullptr",       "default",   "requires",  "concept",       "mutable", "virtual",
    };
    return kWords.count(s) != 0;
}

// Top-level declarations of one file. `local` collects names the file keeps
// to itself or only forward-declares, which exempt it from the rule.
struct Declarations {
    // Public names in the order they are declared, repeats possible.
    std::vector<std::string> names;
    std::set<std::string> local;
};

// The index just past the bracket closing the one at `open`.
size_t SkipBalanced(const std::vector<Token>& t, size_t open)
{
    // The closing bracket follows from the opening one, and anything other than {, ( or [ is
    // treated as '<'. Brackets of the same kind nest by depth. For '<', a ';' or '{' ends the scan
    // at that token, so a stray less-than cannot swallow a whole declaration. With no closing
    // bracket, the end of the tokens is returned.
    const std::string& o = t[open].text;
    std::string c = o == "{" ? "}" : o == "(" ? ")" : o == "[" ? "]" : ">";
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].text == o)
            ++depth;
        else if (t[i].text == c && --depth == 0)
            return i + 1;
        else if (o == "<" && (t[i].text == ";" || t[i].text == "{"))
            return i;
    }
    return t.size();
}

// The name a declaration's head declares, for a function or a variable.
std::string DeclaredName(const std::vector<Token>& head)
{
    // Looks for the first token that can follow a declared name: the '(' of parameters, the '=' of
    // an initialiser, the '[' of an array, the '{' of a brace initialiser or the ':' of a
    // bit-field. The identifier just before it is the name, so "int32_t Count[4]" gives Count.
    for (size_t i = 0; i < head.size(); ++i) {
        const std::string& s = head[i].text;
        // An operator declaration yields no name for this check.
        if (s == "operator")
            return {};
        if (s != "(" && s != "=" && s != "[" && s != "{" && s != ":")
            continue;
        // Parentheses belonging to __attribute__ or alignas are skipped whole, so they do not
        // count as a parameter list.
        if (s == "(" && i > 0 && (head[i - 1].text == "__attribute__" || head[i - 1].text == "alignas")) {
            i = SkipBalanced(head, i) - 1;
            continue;
        }
        // void (*Name)(...), int32_t (&Name)[8]
        if (s == "(" && i + 2 < head.size() && (head[i + 1].text == "*" || head[i + 1].text == "&") &&
            IsIdentifier(head[i + 2].text))
            return head[i + 2].text;
        // A keyword or punctuation before the stop, as in a cast or a sizeof, means nothing is
        // declared.
        if (i == 0 || !IsIdentifier(head[i - 1].text) || IsKeyword(head[i - 1].text))
            return {};
        if (i >= 2 && head[i - 2].text == "::")
            return {};  // a member defined outside its class
        return head[i - 1].text;
    }
    // `extern T Name;`, `T Name;`
    if (head.size() >= 2 && IsIdentifier(head.back().text) && !IsKeyword(head.back().text))
        return head.back().text;
    return {};
}

// Records the name of one top-level declaration, given its head tokens up to ';' or '{' and its
// body if it had one. Template parameter lists and [[attributes]] are removed first, so the first
// remaining token tells the kind of declaration.
void Declare(const std::vector<Token>& rawHead, bool hasBody, const std::vector<Token>& body, bool local,
             Declarations& out)
{
    std::vector<Token> head;
    for (size_t i = 0; i < rawHead.size(); ++i) {
        if (rawHead[i].text == "template" && i + 1 < rawHead.size() && rawHead[i + 1].text == "<") {
            i = SkipBalanced(rawHead, i + 1) - 1;
            continue;
        }
        if (rawHead[i].text == "[" && i + 1 < rawHead.size() && rawHead[i + 1].text == "[") {
            i = SkipBalanced(rawHead, i) - 1;
            continue;
        }
        head.push_back(rawHead[i]);
    }
    if (head.empty())
        return;
    const std::string& first = head[0].text;
    auto add = [&](const std::string& name) {
        if (name.empty())
            return;
        if (local)
            out.local.insert(name);
        else
            out.names.push_back(name);
    };
    // Using-declarations and directives such as "using std::string;" or "using namespace x;"
    // declare nothing new. Only an alias, "using Name = ...", has '=' as its third token and is
    // recorded.
    if (first == "static_assert" || (first == "using" && (head.size() < 3 || head[2].text != "=")))
        return;
    if (first == "using") {
        add(head[1].text);
        return;
    }
    // In a function-pointer typedef the name follows "(*", as in "typedef void (*Handler)(int);".
    // Otherwise the last token is taken, as in "typedef uint8_t Byte;".
    if (first == "typedef") {
        for (size_t i = 0; i + 2 < head.size(); ++i) {
            if (head[i].text == "(" && head[i + 1].text == "*" && IsIdentifier(head[i + 2].text))
                return add(head[i + 2].text);
        }
        if (IsIdentifier(head.back().text))
            add(head.back().text);
        return;
    }
    bool isEnum = first == "enum";
    if (isEnum || first == "struct" || first == "class" || first == "union") {
        // The name is the last plain identifier before ':' or '{', passing over parenthesised
        // attribute arguments and final. For example, "struct alignas(8) Pad final" gives Pad.
        bool scoped = isEnum && head.size() > 1 && (head[1].text == "class" || head[1].text == "struct");
        std::string name;
        for (size_t i = isEnum ? (scoped ? 2 : 1) : 1; i < head.size(); ++i) {
            const std::string& s = head[i].text;
            if (s == ":" || s == "{")
                break;
            if (s == "(") {
                i = SkipBalanced(head, i) - 1;
                continue;
            }
            if (IsIdentifier(s) && s != "final" && !IsKeyword(s))
                name = s;
        }
        // Only short heads such as "struct Foo" or "enum class Mode", and heads whose second-last
        // token is ':' as in "enum Mode : int", become local and exempt the file for that name.
        // Nothing here reaches the public names.
        if (!hasBody) {
            // A forward declaration, or a variable of a named type.
            if (head.size() <= 3 || head[head.size() - 2].text == ":")
                out.local.insert(name);
            return;
        }
        add(name);
        // Only an unscoped enum's enumerators are visible as bare names, so only they are
        // recorded. Each identifier at the start of the body or after a comma counts, with
        // initialiser brackets skipped, so "kA = 1, kB" gives kA and kB.
        if (isEnum && !scoped) {
            bool expectName = true;
            for (size_t i = 0; i < body.size(); ++i) {
                if (expectName && IsIdentifier(body[i].text))
                    add(body[i].text);
                expectName = false;
                if (body[i].text == "(" || body[i].text == "{" || body[i].text == "[")
                    i = SkipBalanced(body, i) - 1;
                else if (body[i].text == ",")
                    expectName = true;
            }
        }
        return;
    }
    // Anything else is taken as a function or variable declaration.
    add(DeclaredName(head));
}

// Walks a file's tokens at namespace scope, gathering each declaration's head until its ';' or
// body. Namespace and extern "C" braces are entered, so their contents read as top-level. Every
// other body is skipped whole, so class members and function locals are never collected.
Declarations Collect(const std::vector<Token>& t)
{
    Declarations out;
    // A stack of one entry per open namespace or extern brace; true marks an anonymous namespace.
    std::vector<bool> anonymous;  // one per open namespace brace
    std::vector<Token> head;
    // Anything inside an anonymous namespace, at any depth, and any head starting with static is
    // local to the file.
    auto isLocal = [&](const std::vector<Token>& h) {
        bool anon = std::find(anonymous.begin(), anonymous.end(), true) != anonymous.end();
        return anon || (!h.empty() && h[0].text == "static");
    };
    size_t i = 0;
    while (i < t.size()) {
        const std::string& s = t[i].text;
        // Every other body is skipped whole, so a '}' reached here closes a namespace or extern
        // block; it also drops any unfinished head.
        if (s == "}") {
            if (!anonymous.empty())
                anonymous.pop_back();
            head.clear();
            ++i;
        } else if (s == ";") {
            Declare(head, false, {}, isLocal(head), out);
            head.clear();
            ++i;
        } else if (s == "(" || s == "[" || (s == "<" && !head.empty() && head.back().text == "template")) {
            size_t end = SkipBalanced(t, i);
            head.insert(head.end(), t.begin() + i, t.begin() + end);
            i = end;
        } else if (s == "{") {
            bool namespaceBrace = !head.empty() && head[0].text == "namespace";
            // Strip blanks the C between the quotes, so extern "C" reaches here as extern followed
            // by two quote tokens, which is exactly what this test matches.
            bool externBlock =
                !head.empty() && head[0].text == "extern" &&
                std::all_of(head.begin() + 1, head.end(), [](const Token& k) { return k.text == "\""; });
            if (namespaceBrace || externBlock) {
                // Only a bare "namespace {" pushes true. Named namespaces and extern blocks push
                // false, so they never make their contents local.
                anonymous.push_back(namespaceBrace && head.size() == 1);
                head.clear();
                ++i;
                continue;
            }
            size_t end = SkipBalanced(t, i);
            // body holds the tokens strictly inside the braces. max keeps the range valid when the
            // '{' is the last token and SkipBalanced returns just past it.
            std::vector<Token> body(t.begin() + i + 1, t.begin() + std::max(end, i + 2) - 1);
            // An initialised variable's braces belong to its statement,
            // which goes on to its ';'; any other body (a type's or a
            // function's) ends the declaration.
            bool isInitializer =
                std::any_of(head.begin(), head.end(), [](const Token& k) { return k.text == "="; });
            // In "int kTable[] = {1, 2};" the braces stay in the head and the declaration ends at
            // ';', where DeclaredName stops at '[' and finds kTable.
            if (isInitializer) {
                head.insert(head.end(), t.begin() + i, t.begin() + end);
            } else {
                Declare(head, true, body, isLocal(head), out);
                head.clear();
            }
            i = end;
        } else {
            head.push_back(t[i]);
            ++i;
        }
    }
    return out;
}

// The folder directly under game/, so "game/race/bike.h" gives race. A file directly in game/ or
// outside it gives the empty string, which never matches a header GameNames keeps.
std::string Subsystem(const std::string& relative)
{
    if (relative.rfind("game/", 0) != 0)
        return {};
    auto end = relative.find('/', 5);
    return end == std::string::npos ? std::string{} : relative.substr(5, end - 5);
}

bool EndsWith(const std::string& s, std::string_view tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The sources under a folder, or the one file it names.
std::vector<std::string> FilesUnder(const fs::path& root, const std::string& folder, bool headersOnly)
{
    std::vector<std::string> out;
    std::error_code ec;
    // A path naming a single file is returned as is, whatever its extension, and a missing path
    // gives nothing. Files are sorted so the findings come out in file order.
    if (fs::is_regular_file(root / folder, ec))
        return {fs::relative(root / folder, root).generic_string()};
    if (!fs::is_directory(root / folder, ec))
        return out;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        auto ext = entry.path().extension();
        if (!entry.is_regular_file() || !(ext == ".h" || (!headersOnly && (ext == ".cpp" || ext == ".c"))))
            continue;
        out.push_back(fs::relative(entry.path(), root).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Name -> the one public game header that declares it.
std::map<std::string, std::string> GameNames(const fs::path& root)
{
    // Collects every header that declares each name, across all header folders including those
    // outside game/. Names defined with #define count alongside declarations.
    std::map<std::string, std::set<std::string>> declaredIn;
    for (const char* folder : kHeaderFolders) {
        for (const std::string& header : FilesUnder(root, folder, true)) {
            std::vector<std::string> macros;
            Declarations d = Collect(Tokenize(Strip(ReadFile(root / header), &macros)));
            for (const std::string& name : d.names)
                declaredIn[name].insert(header);
            for (const std::string& name : macros)
                declaredIn[name].insert(header);
        }
    }
    std::map<std::string, std::string> out;
    for (const auto& [name, headers] : declaredIn) {
        const std::string& header = *headers.begin();
        // A name is kept only when exactly one header declares it and that header is public and
        // lies under a game subsystem. A name also declared in common/ or in two game headers is
        // ambiguous and dropped, and so is a name found only in an _internal.h header.
        if (headers.size() == 1 && !Subsystem(header).empty() && !EndsWith(header, "_internal.h"))
            out.emplace(name, header);
    }
    return out;
}

void CheckFile(const fs::path& root, const std::string& file, const std::map<std::string, std::string>& names,
               bool ownSubsystem, std::vector<Finding>& out)
{
    // Includes are read from the raw text because Strip blanks every preprocessor line.
    std::string text = ReadFile(root / file);
    std::set<std::string> included;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (auto header = include_check::QuotedInclude(line)) {
            if (auto resolved = include_check::ResolveInclude(root, file, *header))
                included.insert(*resolved);
        }
    }
    std::vector<Token> tokens = Tokenize(Strip(text, nullptr));
    // The file's own declarations supply its local names: a name it forward-declares, marks static
    // or keeps in an anonymous namespace is not reported.
    Declarations own = Collect(tokens);
    std::string subsystem = Subsystem(file);
    std::set<std::string> reported;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& name = tokens[i].text;
        auto it = names.find(name);
        if (it == names.end())
            continue;
        const std::string& header = it->second;
        // A name is passed over when its header belongs to the file's own subsystem (unless
        // ownSubsystem is set), is already included, was already reported for this file, or is the
        // file itself, or when the name is local to the file.
        if ((Subsystem(header) == subsystem && !ownSubsystem) || included.count(header) ||
            reported.count(header) || own.local.count(name) || header == file)
            continue;
        // After '.' or '->' the token names a member, not the declared name.
        if (i > 0 && (tokens[i - 1].text == "." || tokens[i - 1].text == "->"))
            continue;
        // A name qualified by a named scope, as in Foo::Name, belongs to that scope. A leading
        // ::Name with nothing before it still counts.
        if (i > 1 && tokens[i - 1].text == "::" && IsIdentifier(tokens[i - 2].text))
            continue;
        // Each missing header gets one finding, at the line of its first use.
        reported.insert(header);
        out.push_back({file, tokens[i].line, name, header});
    }
}

}  // namespace

std::vector<Finding> CheckTree(const fs::path& root, const std::vector<std::string>& paths, bool ownSubsystem)
{
    // The name map is built once from the whole root, whichever paths are checked.
    auto names = GameNames(root);
    std::vector<Finding> out;
    for (const std::string& path : paths) {
        for (const std::string& file : FilesUnder(root, path, false))
            CheckFile(root, file, names, ownSubsystem, out);
    }
    return out;
}

std::string Describe(const Finding& f)
{
    return f.file + ":" + std::to_string(f.line) + ": uses " + f.name + " (declared in " + f.header +
           ") without including it";
}

std::string IncludeLine(const Finding& f)
{
    // Headers under game/ are spelled without that prefix, matching ResolveInclude's lookup under
    // game/, so "game/race/bike.h" becomes #include "race/bike.h".
    std::string spelled = f.header.rfind("game/", 0) == 0 ? f.header.substr(5) : f.header;
    return "#include \"" + spelled + "\"";
}

std::vector<std::string> AddIncludes(const fs::path& root, const std::vector<Finding>& findings)
{
    // Findings are grouped by file, so each file is rewritten once with all of its new lines.
    std::map<std::string, std::vector<std::string>> byFile;
    for (const Finding& f : findings)
        byFile[f.file].push_back(IncludeLine(f));
    std::vector<std::string> changed;
    for (auto& [file, additions] : byFile) {
        std::vector<std::string> lines;
        {
            std::ifstream in(root / file);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        int lastGame = -1, lastQuoted = -1, lastInclude = -1, pragma = -1;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (auto header = include_check::QuotedInclude(lines[i])) {
                lastQuoted = static_cast<int>(i);
                auto resolved = include_check::ResolveInclude(root, file, *header);
                if (resolved && resolved->rfind("game/", 0) == 0)
                    lastGame = static_cast<int>(i);
            }
            if (lines[i].rfind("#include", 0) == 0)
                lastInclude = static_cast<int>(i);
            if (lines[i].rfind("#pragma once", 0) == 0)
                pragma = static_cast<int>(i);
        }
        int at = lastGame >= 0      ? lastGame
                 : lastQuoted >= 0  ? lastQuoted
                 : lastInclude >= 0 ? lastInclude
                                    : pragma;
        if (lastGame < 0 && lastQuoted < 0)
            additions.insert(additions.begin(), "");  // a block of its own
        lines.insert(lines.begin() + (at + 1), additions.begin(), additions.end());
        // The whole file is written back with '\n' after every line, so a file that lacked a final
        // newline gains one.
        std::ofstream out(root / file);
        for (const std::string& line : lines)
            out << line << '\n';
        changed.push_back(file);
    }
    return changed;
}

}  // namespace symbol_include_check
