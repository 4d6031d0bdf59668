#include "support/processend.h"

#include <cstdio>
#include <unistd.h>

// LeakSanitizer's runtime defines it in a sanitizer build; elsewhere it is null.
extern "C" __attribute__((weak)) void __lsan_do_leak_check();

void endProcess(int status)
{
    std::fflush(nullptr);
    // _exit runs no exit handlers, so the leak check that would run at exit runs here.
    if (__lsan_do_leak_check != nullptr)
        __lsan_do_leak_check();
    ::_exit(status);
}
