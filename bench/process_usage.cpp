// Runs one program and reports what the kernel counted for that process alone, for the benchmarks
// that time whole processes:
//   process_usage <program> [arguments...]
// The program's standard input and output are /dev/null; its error output is this program's. When it
// has ended, one line "<CPU seconds, user and system> <peak resident KiB> <minor page faults>" goes to
// the standard output, and the exit status is the program's (127 when it does not start, 128 plus
// the signal that ended it).
//
// A benchmark does not start the measured program itself: the peak resident memory the kernel gives
// for a process counts the image it was started from as well (the high-water mark of the memory it
// had before exec carries over), and a benchmark holds its inputs in memory where this program holds
// next to nothing.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[1], &actions, nullptr, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "%s does not start: %s\n", argv[1], std::strerror(spawned));
        return 127;
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) {
            std::fprintf(stderr, "cannot wait for %s: %s\n", argv[1], std::strerror(errno));
            return 127;
        }
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    std::printf("%.6f %ld %ld\n", seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss,
                usage.ru_minflt);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
