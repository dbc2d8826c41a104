// What the documents ask of the areas above them: of the graphs, the graph
// windows that a command opened or drew into, which an HTML document shows
// after the command's output (set by graphics_register; unset, no graph is
// ever listed); of the matrix language, how many of its statements are
// running, the level a PDF document belongs to (set by kavu_register;
// unset, level 0).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct docs_hooks {
    // Starts keeping the graphs drawn from now on, and stops (and forgets).
    void (*new_graphs_start)();
    void (*new_graphs_stop)();
    // The names of the graphs kept, in the order drawn.
    std::vector<std::string> (*new_graphs)();
    // The number of Kavu statements now running.
    int32_t (*kavu_statement_level)();
};

extern docs_hooks docs_hook;

// The calls through the hooks.
void docs_new_graphs_start();
void docs_new_graphs_stop();
std::vector<std::string> docs_new_graphs();
int32_t docs_kavu_statement_level();
