// The extension map of `translate`: ten slots, each mapping one source
// extension onto another before the translator name is formed, kept in the
// settings file between runs; and the `transmap` command that lists and
// changes it.
#pragma once
#include <cstdint>

constexpr int TRANSMAP_SLOTS = 10;
constexpr int TRANSMAP_EXT_MAX = 128;   // bytes of an extension, at most

struct transmap_slot {
    uint8_t used = 0;
    char from[TRANSMAP_EXT_MAX + 1] = {};
    char to[TRANSMAP_EXT_MAX + 1] = {};
};
extern transmap_slot transmap_table[TRANSMAP_SLOTS];

// The defaults: slot 0 maps krhlp to kmcl; slot 1 holds hlp to kmcl but is
// free; the other slots are freed.
void transmap_reset();
// Rewrites kind through the used slots in slot order (a chain is followed
// forward only); kind holds at least TRANSMAP_EXT_MAX + 1 bytes.
void transmap_apply(char *kind);
// The sections trmap0 ... trmap9 of the settings file.
void transmap_load();
void transmap_save();

// The command.
int cmd_transmap(int);
