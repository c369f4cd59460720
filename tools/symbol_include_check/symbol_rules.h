// The direct-include rule of the game: a file that uses a name another game
// subsystem declares includes the public header that declares it, rather
// than leaning on whatever reaches it through other headers.
//
// It is a heuristic over the text, not a compiler: every header of the tree
// is read for its top-level declarations (functions, types, enumerators of
// plain enums, globals, constants and macros; brace depth 0 apart from
// namespaces and extern blocks; forward declarations do not count). A name
// that more than one header declares is left alone, and so is a name the
// file declares itself. Each checked file is read with its comments, strings
// and preprocessor lines blanked; an identifier that is not reached through
// `.`, `->` or a qualifying `X::` and names a declaration of a public header
// of another game subsystem (a folder under game/) must come with a direct
// include of that header.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace symbol_include_check {

struct Finding {
    std::string file;  // relative to the root
    int line = 0;      // the first use
    std::string name;
    std::string header;  // relative to the root, e.g. "game/race/cameras.h"
};

// The folders checked when none are given.
inline const std::vector<std::string> kDefaultFolders{"game", "pc"};

// One finding per file and missing header, in file order. `paths` are
// folders or single files under root. With `ownSubsystem` the names of the
// file's own subsystem count too: a file that lost an include which brought
// them along finds the headers it needs that way.
std::vector<Finding> CheckTree(const std::filesystem::path& root,
                               const std::vector<std::string>& paths = kDefaultFolders,
                               bool ownSubsystem = false);

// "file:line: uses Name (declared in header) without including it".
std::string Describe(const Finding& f);

// The include line that mends a finding: `#include "race/cameras.h"`.
std::string IncludeLine(const Finding& f);

// Adds the missing include lines to each file: after its last quoted
// include of a game header, else after its last quoted include, else after
// its last include or "#pragma once". Returns the files changed.
std::vector<std::string> AddIncludes(const std::filesystem::path& root, const std::vector<Finding>& findings);

}  // namespace symbol_include_check
