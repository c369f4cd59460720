/*
 * Picks the folder for the game's files and builds paths in it. The order is QUARNEL_USER_DATA as
 * given, then an absolute XDG_DATA_HOME, then an absolute HOME. MakeUserDataDirectory creates that
 * folder one path prefix at a time. Each call reads the environment again, so results follow the
 * environment at that moment.
 */
#include "host/user_data_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

// A relative or empty value counts as unset, so a relative XDG_DATA_HOME falls through to HOME.
const char* Absolute(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

}  // namespace

std::string UserDataDirectory()
{
    // Unlike the two variables below, this setting need not be absolute.
    if (const char* setting = std::getenv("QUARNEL_USER_DATA"); setting && *setting)
        return setting;
    if (const char* xdg = Absolute("XDG_DATA_HOME"))
        return std::string(xdg) + "/quarnel";
    if (const char* home = Absolute("HOME"))
        return std::string(home) + "/.local/share/quarnel";
    return {};
}

std::string UserDataPath(const char* name)
{
    std::string directory = UserDataDirectory();
    return directory.empty() ? name : directory + "/" + name;
}

bool MakeUserDataDirectory()
{
    std::string directory = UserDataDirectory();
    // With no known place, files go to the current directory, which needs no making, so this
    // counts as success.
    if (directory.empty())
        return true;
    // Each missing parent is made in turn, as mkdir -p would.
    for (size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        // The search starts at index 1 so a leading slash gives no empty first part. For
        // "/home/u/.local/share/quarnel" the parts are "/home", "/home/u", and so on. The last
        // part is the whole path, where find returns npos and substr takes everything.
        std::string part = directory.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            // errno is saved because fprintf and strerror may change it, then restored so the
            // caller sees mkdir's reason.
            const int error = errno;
            std::fprintf(stderr, "quarnel: cannot make the folder %s for the game's own files: %s\n",
                         part.c_str(), std::strerror(error));
            errno = error;
            return false;
        }
        if (slash == std::string::npos)
            break;
    }
    struct stat info;
    // mkdir also reports EEXIST when a plain file has the name, so the result must be checked to
    // be a directory.
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "quarnel: %s (for the game's own files) is not a folder\n", directory.c_str());
        errno = ENOTDIR;
        return false;
    }
    return true;
}

}  // namespace host
