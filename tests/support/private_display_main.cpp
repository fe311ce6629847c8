// tavomire-private-display [--resetting] <program> [arguments...]: runs a test program with an X
// server of its own (DISPLAY names it), so that test programs that open windows need not take turns on
// one display. --resetting: the server resets whenever its last client leaves.
// Listing a program's tests needs no display and starts none.
#include "tests/support/private_display.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const bool resetting = argc > 1 && std::strcmp(argv[1], "--resetting") == 0;
    if (resetting) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavomire-private-display [--resetting] <program> [arguments...]\n");
        return 2;
    }
    bool listing = false;
    for (int i = 2; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;

    TestSupport::PrivateDisplay display;
    if (!listing) {
        std::string error;
        if (!display.start(error, resetting)) {
            std::fprintf(stderr, "tavomire-private-display: %s\n", error.c_str());
            return 2;
        }
        setenv("DISPLAY", display.name().c_str(), 1);
        unsetenv("XAUTHORITY"); // the server has no cookies; another server's must not be offered
        unsetenv("WAYLAND_DISPLAY");
    }
    const pid_t pid = fork();
    if (pid < 0)
        return 2;
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execv(argv[1], argv + 1);
        std::fprintf(stderr, "tavomire-private-display: cannot run %s\n", argv[1]);
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 2;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}
