#include "host/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace host {
namespace {

constexpr int kSideNameTries = 100;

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

}  // namespace host
