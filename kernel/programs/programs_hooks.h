// What the program and package layer asks of the areas above it, set by
// their registration routines; a null hook is what the program does
// without that area.
#pragma once

struct programs_hooks {
    // Java classes are loaded afresh when next used (after a package
    // changed them, and by discard). Set by java_register; null: no Java.
    void (*java_discard)();
    // file write evaluates its expressions over the whole dataset. Set by
    // data_register; null: the observation range stays as it is.
    void (*observation_base)();
};

extern programs_hooks programs_hook;

// The calls through the hooks, doing nothing while a hook is not set.
void programs_java_discard();
void programs_observation_base();
