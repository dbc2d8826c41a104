/*
 * Forwards each call through docs_hook; a null pointer there means no action, an empty list or
 * level 0.
 */
#include "kernel/docs/docs_hooks.h"

// Zero-initialized as a global, so calls before registration find null pointers.
docs_hooks docs_hook;

void docs_new_graphs_start()
{
    if (docs_hook.new_graphs_start) docs_hook.new_graphs_start();
}

void docs_new_graphs_stop()
{
    if (docs_hook.new_graphs_stop) docs_hook.new_graphs_stop();
}

std::vector<std::string> docs_new_graphs()
{
    return docs_hook.new_graphs ? docs_hook.new_graphs() : std::vector<std::string>{};
}

int32_t docs_kavu_statement_level() { return docs_hook.kavu_statement_level ? docs_hook.kavu_statement_level() : 0; }
