// The names check: every name the game's design gives a routine, record,
// global, enumerator or field (names.txt) must appear in the sources as an
// identifier, outside comments and string literals, unless absent.txt says
// why it is left out. An absence whose name has since appeared is stale and
// fails too, so the list of absences stays short and true.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace names_check {

struct NameList {
    std::vector<std::string> names;             // in file order, each once
    std::map<std::string, std::string> absent;  // name -> why it is left out
    std::vector<std::string> errors;            // malformed lines, with file and line
};

// names: one identifier per line; absent: "Name  reason" per line. In both,
// blank lines and lines starting with '#' are skipped.
NameList ReadLists(const std::filesystem::path& names, const std::filesystem::path& absent);

// The identifiers of one C or C++ source with its comments, string and
// character literals removed.
std::set<std::string> IdentifiersOf(const std::string& source);

// Every identifier of the .h, .c and .cpp files under the source folders of
// root (the test tree and build folders are not read: a name only a test
// uses is not the code's).
std::set<std::string> IdentifiersOfTree(const std::filesystem::path& root);

struct Result {
    std::vector<std::string> missing;  // named, not in the code, not listed absent
    std::vector<std::string> stale;    // listed absent but in the code
    std::vector<std::string> unknown;  // listed absent but not a name of the list
};

Result Check(const NameList& lists, const std::set<std::string>& identifiers);

}  // namespace names_check
