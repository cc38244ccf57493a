// Test helper: another program holding a database file. Opens the database
// given (never creating it), begins a transaction of the kind given
// ("exclusive": no one else reads or writes; "immediate": others read, no one
// else writes; "read": an open read transaction, others read and write but
// no one else commits), prints "held" and keeps it for hold_ms milliseconds, or until
// its input closes when hold_ms is below 0 (or the input closes first). Then
// it rolls back and prints "released".
//   dbholder <database file> exclusive|immediate|read <hold_ms>
// With "flock" it is another program holding a lock file instead: an
// exclusive flock() on the file given (made when missing), the same way.
//   dbholder <lock file> flock <hold_ms>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    const bool exclusive = std::strcmp(argv[2], "exclusive") == 0;
    const bool reader = std::strcmp(argv[2], "read") == 0;
    const bool flock = std::strcmp(argv[2], "flock") == 0;
    const long holdMs = std::strtol(argv[3], nullptr, 10);
    sqlite3* db = nullptr;
    int fd = -1;
    if (flock) {
        // The program under test may hold the lock for a moment when the hold starts.
        fd = ::open(argv[1], O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
    } else {
        if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
        // The program under test may be reading when the hold starts.
        sqlite3_busy_timeout(db, 30000);
        // A reader holds the database's shared lock from its first read to the
        // end of its transaction: a writer's changes wait in its own cache,
        // and its commit cannot take the database until the reader ends.
        const char* begin = exclusive ? "BEGIN EXCLUSIVE"
                            : reader  ? "BEGIN; SELECT count(*) FROM sqlite_master"
                                      : "BEGIN IMMEDIATE";
        if (sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            return 1;
        }
    }
    std::printf("held\n");
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
    for (;;) {
        int wait = -1;
        if (holdMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            wait = int(left);
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int n = poll(&in, 1, wait);
        if (n > 0) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break; // the input closed
        }
    }
    if (flock) {
        ::close(fd); // drops the lock
    } else {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
