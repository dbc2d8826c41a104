// The pieces of the areas above the language that the do-file runner calls
// around a unit it runs (a do-file, a program, an included file, a dynamic
// document): what each area saves when a level opens and gives back when
// it closes. Each area sets its part when it registers; a null piece is
// what the program does without that area.
#pragma once
#include <cstdint>

struct dd_state;

struct run_hooks {
    // The trace of programs (set by the programs area): the line at a
    // program's start (end 0) or end (end 1); the program times of a level
    // start clear.
    void (*trace_boundary)(int end, const char *scope, const char *name);
    void (*trace_time_clear)(int level);
    // The profiler (programs area): charges seconds to the running program
    // of scope, counting one call when count is set.
    int (*profile_record)(const char *scope, double seconds, int count);

    // The class system (programs area): enter gives the level's
    // temporary-names flag and starts it clear; leave releases the class
    // items made under the level's temporary names (those numbered above
    // saved_counter) and puts the flag back; return_drop drops a pending
    // returned value.
    uint8_t (*class_level_enter)();
    void (*class_level_leave)(uint8_t saved_flag, int32_t saved_counter);
    void (*class_return_drop)();

    // The by prefix (data area): a program it prepared gets its by locals
    // and state.
    void (*by_enter)();
    // preserve (data area): enter gives the unit a slot of its own and
    // answers the caller's; restore brings back the data the unit
    // preserved (0 or the restore's code); leave puts the caller's slot
    // back.
    int32_t (*preserve_enter)();
    int (*preserve_restore)();
    void (*preserve_leave)(int32_t caller_slot);
    // sortpreserve programs (data area): the order of the observations is
    // kept under the nesting text, the index variable's name written to
    // index_out; end puts it back (restore 1). 0 or a return code.
    int (*sortpreserve_begin)(const char *nesting, char *index_out);
    int (*sortpreserve_end)(const char *nesting, int restore);

    // Held estimation results (estimation area): enter answers the
    // caller's restore slot; leave brings back the results marked for
    // restore and releases holds under the level's temporary names.
    int32_t (*estimates_enter)();
    void (*estimates_leave)(int32_t caller_restore_slot, int32_t saved_counter);
    // _return holds under the level's temporary names (estimation area).
    void (*return_holds_free)(int32_t saved_counter);

    // A gph page the level opened ends with it (graphics area).
    void (*gph_level_end)();

    // The HTML frame of one command of a _dyndo code block (docs area).
    void (*dyndoc_command_begin)(const dd_state *doc);
    void (*dyndoc_command_end)(const dd_state *doc);
};
extern run_hooks run_hook;
