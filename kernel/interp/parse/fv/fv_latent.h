// The kernel-wide list of latent-variable names that factor-variable
// varlists may name (capitalised names, or names given to the list
// beforehand), with the level count of each latent factor.
#pragma once
#include <cstdint>
#include <vector>

struct latent_name_list {
    std::vector<char> names;            // 129-byte slots, count of them in use
    std::vector<int32_t> level_counts;  // per name: levels of a latent factor, 0 otherwise
    int32_t count = 0;
    int32_t capacity = 0;               // maxvar at allocation
    bool allocated = false;
    // 0: a name is latent only when listed; 1: a name that is no variable
    // and begins with a capital letter is latent; 2: as 1, but every name is
    // first looked up among the variables.
    uint8_t mode = 1;
    uint8_t long_message = 0;           // not-found messages explain latent names
};
extern latent_name_list latent_names;

// The table of names (129-byte slots); null when none is allocated.
const char *latent_names_table();
// Empties and reallocates the list for maxvar names, mode 1. 0 or 950.
int latent_names_reset();
// Position (from 1) of name in a table of n 129-byte slots: an exact match,
// or with abbrev the only name that starts with it (-1 when several do);
// 0 when none or the name is empty.
int latent_name_lookup(const char *name, bool abbrev, const char *table, int n);
// Adds a name (or sets the level count of a listed one); 0, 198 (name) or
// 103 (list full).
int latent_name_add(const char *name, int levels);
// Removes a listed name; later names move down.
void latent_name_remove(const char *name);
// 0 when the text is a valid latent name, else 198 (after its message when
// noisy).
int latent_name_check(const char *name, bool noisy);
// The shared message of a refused latent or operator specification (kinds
// 1 to 7); 198, or 103 for kind 4.
int fvlist_operator_error(int kind, bool noisy);
