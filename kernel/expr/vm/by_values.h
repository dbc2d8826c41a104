// What expressions read of a running by prefix: the group values of
// _bylastcall(), _byindex(), _byn1(), _byn2() and _by(), and the range on
// which _n and _N are based. The prefix itself (kernel/data/genrep/by_cmd)
// keeps this state in the by fields of `interp`.
#pragma once
#include <cstdint>

// Values of _bylastcall(), _byindex(), _byn1() (first 1) and _byn2().
int64_t by_last_call();
int64_t by_group_index();
int64_t by_group_bound(int first);
// Value of _by(): 1 while a program called through the prefix runs.
int by_active();

// The observation range on which _n and _N are based: the by-group while
// a by loop runs, else 1 to _N.
void by_obs_window(int64_t *first, int64_t *last);
