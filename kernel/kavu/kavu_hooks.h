// What the matrix language asks of the host above it, set by the host's
// registration routine; a null hook is what the program does without a
// windowed host.
#pragma once

struct kavu_hooks {
    // The data were marked unchanged on purpose: the host's windows show
    // the dataset afresh after the command. Null: nothing to redraw.
    void (*full_refresh)();
};

extern kavu_hooks kavu_hook;

// The call through the hook, doing nothing while it is not set.
void kavu_full_refresh();
