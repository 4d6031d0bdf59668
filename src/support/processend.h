#pragma once
// How the program ends once its window has closed.

// Ends the process with `status` when the window's close work is done (its
// place saved, the file released): output is flushed and, in a sanitizer
// build, leaks are checked as they would be at exit, but the toolkit is not
// torn down. Qt's Wayland platform can wait for ever in its teardown for its
// event thread, as a busy machine shows now and then; nothing of Korvan's
// waits for that teardown.
[[noreturn]] void endProcess(int status);
