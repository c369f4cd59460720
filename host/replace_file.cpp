/*
 * Replaces a file whole: the bytes go into a new side file beside the target, which is flushed and
 * renamed over the target, and then the folder is flushed. Side-file names carry the writer's
 * process id and an attempt number. RemoveLeftoverSideFiles parses those names to find the side
 * files of processes that no longer run and delete them.
 */
#include "host/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>

namespace host {
namespace {

constexpr int kSideNameTries = 100;

// Loops over partial writes and retries after EINTR. A write of zero bytes counts as failure
// rather than looping again.
bool WriteAll(int fd, const uint8_t* data, size_t length)
{
    size_t done = 0;
    while (done < length) {
        ssize_t n = write(fd, data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Names are path.new.<pid>.<attempt>. O_EXCL sends an existing name on to the next attempt, up to
// 100 attempts. Any other open error returns -1 at once, with errno set.
int CreateSideFile(const std::string& path, std::string* sideName)
{
    for (int attempt = 0; attempt < kSideNameTries; ++attempt) {
        *sideName = path + ".new." + std::to_string(getpid()) + "." + std::to_string(attempt);
        int fd = open(sideName->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// So that the rename, too, survives a power cut.
void SyncFolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    // /settings gives /, and a bare settings gives the current folder.
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool ReplaceFileWhole(const std::string& path, const uint8_t* data, size_t length)
{
    std::string side;
    int fd = CreateSideFile(path, &side);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, data, length) && fsync(fd) == 0;
    // Keeps the errno from write or fsync, because close may change it.
    int error = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(side.c_str(), path.c_str()) == 0) {
        SyncFolderOf(path);
        return true;
    }
    error = ok ? errno : error;
    unlink(side.c_str());
    errno = error;
    return false;
}

bool RegularFileAt(const std::string& path)
{
    std::error_code code;
    return std::filesystem::is_regular_file(path, code);
}

void RemoveLeftoverSideFiles(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string prefix = file.filename().string() + ".new.";
    std::error_code code;
    fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The rest is "<pid>.<attempt>", as CreateSideFile names it.
        const char* at = name.c_str() + prefix.size();
        const char* end = name.c_str() + name.size();
        long pid = 0, attempt = 0;
        auto [dot, pidError] = std::from_chars(at, end, pid);
        if (pidError != std::errc() || dot == end || *dot != '.' || pid <= 0)
            continue;
        auto [last, attemptError] = std::from_chars(dot + 1, end, attempt);
        if (attemptError != std::errc() || last != end)
            continue;
        // Skips this process's own side files and those of running processes. It also skips any
        // whose check fails for a reason other than ESRCH, such as EPERM from another user's live
        // process.
        if (pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        unlink(entry.path().c_str());
    }
}

}  // namespace host
