// Keeping Kavu's dataset views consistent with the dataset.
#pragma once
#include <cstdint>

// Entry of a view column that names no variable (its variable was dropped):
// reading it gives missing values, writing it changes nothing.
constexpr uint32_t KV_VIEW_NO_VAR = 0xFFFFFFFFu;

// After dataset variable k (counted from 1) has been dropped, renumbers the
// variable entries of every global view: entries above k go down by one,
// entries naming k itself name no variable from then on. Views over
// operated variables (kinds 3 and 4) have the variable numbers of their
// descriptor's variable records renumbered the same way (a record of the
// dropped variable reads no variable, -1).
void kv_views_drop_var(int k);
// The same for every variable v (1-based) of K with marks[v - 1] set, and
// for the variables k + 1 .. K, as the dataset drops them; nothing is done
// when no global view exists.
void kv_views_drop_marked(const uint8_t *marks, uint32_t K);
void kv_views_drop_after(uint32_t k, uint32_t K);
