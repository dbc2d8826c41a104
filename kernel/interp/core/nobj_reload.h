// What reloading the named-object store from its swap file needs of the
// areas above: a business calendar's block holds pointers into itself,
// which its own area sets again after the block was read back.
#pragma once

struct nobj_reload_hooks {
    // Sets the inner pointers of a calendar block read back; null leaves
    // the block as read.
    void (*calendar_layout)(void *calendar);
};
extern nobj_reload_hooks nobj_reload_hook;
