/*
 * Reads a named file whole only when it is a regular file, and maps each failure to a
 * NamedFileRead outcome with the strerror text in `why`.
 */
#include "host/named_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

NamedFileRead ReadNamedFile(const std::string& path, size_t limit, std::string* text, std::string* why)
{
    text->clear();
    // Without O_NONBLOCK the open itself waits for a FIFO's writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *why = std::strerror(errno);
        return errno == ENOENT ? NamedFileRead::Missing : NamedFileRead::Refused;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *why = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        close(fd);
        return NamedFileRead::Refused;
    }
    char buffer[65536];
    ssize_t n = 0;
    // Reading stops once more than `limit` bytes are held, so at most one buffer past the limit is
    // read, and EINTR retries the read.
    while (text->size() <= limit && ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0)
            text->append(buffer, static_cast<size_t>(n));
    const int readError = n < 0 ? errno : 0;
    close(fd);
    if (readError) {
        *why = std::strerror(readError);
        return NamedFileRead::Refused;
    }
    return text->size() > limit ? NamedFileRead::TooLarge : NamedFileRead::Read;
}

}  // namespace host
