// more and beep, the two notes that refuse a command when the dataset holds
// more observations than old commands can count, and an overlapping move
// towards higher addresses.
#pragma once
#include <cstddef>
#include <cstdint>

// The most observations the old commands can work with: 2^31 - 28.
constexpr int64_t LIMIT_OBS_2BILLION = 2147483620LL;

// 0 when the dataset has at most 2,147,483,620 observations; otherwise
// their note (the command's name when given) and 459.
int limit_note_outdated(const char *name);
int limit_note_2billion(const char *name);
// The same tests against a given observation count.
int limit_note_outdated_n(const char *name, int64_t n_obs);
int limit_note_2billion_n(const char *name, int64_t n_obs);

// Moves count bytes from source to destination; the ranges may overlap.
void mem_move_overlap(const void *source, void *destination, size_t count);
