#include "platform/boundedread.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

bounded_read read_fd_bounded(int fd, qint64 maxBytes, QByteArray& out)
{
    out.clear();
    struct stat st {};
    if (maxBytes < 0 || ::fstat(fd, &st) != 0) return bounded_read::failed;
    if (st.st_size > maxBytes) return bounded_read::too_large;
    out.resize(qsizetype(st.st_size) + 1);
    qint64 got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got > maxBytes) break;
            out.resize(qsizetype(qMin<qint64>(got * 2, maxBytes + 1)));
        }
        const ssize_t n = ::pread(fd, out.data() + got, size_t(out.size() - got), off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.clear();
            return bounded_read::failed;
        }
        if (n == 0) break;
        got += n;
    }
    if (got > maxBytes) {
        out.clear();
        return bounded_read::too_large;
    }
    out.truncate(qsizetype(got));
    return bounded_read::ok;
}
