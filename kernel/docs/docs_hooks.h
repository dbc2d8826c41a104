// What the dynamic documents ask of the graphs: the graph windows that a
// command opened or drew into, which an HTML document shows after the
// command's output. Set by the graphics' registration routine; with no
// hooks set no graph is ever listed.
#pragma once
#include <string>
#include <vector>

struct docs_hooks {
    // Starts keeping the graphs drawn from now on, and stops (and forgets).
    void (*new_graphs_start)();
    void (*new_graphs_stop)();
    // The names of the graphs kept, in the order drawn.
    std::vector<std::string> (*new_graphs)();
};

extern docs_hooks docs_hook;

// The calls through the hooks.
void docs_new_graphs_start();
void docs_new_graphs_stop();
std::vector<std::string> docs_new_graphs();
