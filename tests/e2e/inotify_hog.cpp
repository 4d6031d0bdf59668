// Another program of the same user that takes every inotify instance the user
// may have, so that a program started meanwhile cannot watch a file. It prints
// "holding N" once it holds them all, then holds them until it is ended, and
// takes each instance that another program of the user lets go meanwhile.
//
//   inotify_hog
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

int main()
{
    // Each instance is one descriptor: the descriptor limit must not end the
    // taking before the user's inotify limit does.
    rlimit descriptors{};
    if (::getrlimit(RLIMIT_NOFILE, &descriptors) == 0) {
        descriptors.rlim_cur = descriptors.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &descriptors);
    }
    long held = 0;
    while (::inotify_init1(IN_CLOEXEC) >= 0)
        ++held;
    ::printf("holding %ld\n", held);
    ::fflush(stdout);
    // Other programs of the same user (other tests, other builds) may end while
    // this runs: what they free is taken at once, before a test's program can.
    for (;;) {
        if (::inotify_init1(IN_CLOEXEC) < 0)
            ::usleep(1000);
    }
}
