// The views over the dataset in memory that an area above the store keeps
// (the matrix language's views): when variables are dropped their variable
// numbers are renumbered. The owner of the views sets the hook in its
// registration routine; a null hook means no view can exist.
#pragma once
#include <cstdint>

struct dsa_view_hooks {
    // Variable k (counted from 1) is being dropped.
    void (*drop_var)(int k);
    // Every variable v (1-based) of K with marks[v - 1] set is being
    // dropped.
    void (*drop_marked)(const uint8_t *marks, uint32_t K);
    // The variables k + 1 .. K are being dropped.
    void (*drop_after)(uint32_t k, uint32_t K);
};

extern dsa_view_hooks dsa_view_hook;

// The calls through the hook, doing nothing while it is not set.
void dsa_views_drop_var(int k);
void dsa_views_drop_marked(const uint8_t *marks, uint32_t K);
void dsa_views_drop_after(uint32_t k, uint32_t K);
