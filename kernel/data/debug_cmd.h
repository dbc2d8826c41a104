// debug: prints internal state of the running kernel for developers and
// support (build facts, type sizes, memory settings and tables, the
// named-object store, stored results, Kavu memory and, on request, the
// class system). It changes nothing.
#pragma once

// A section head: a rule of dashes and the title in the result style;
// returns the Break flag.
int debug_section_head(const char *title);
// The sizes section; 0.
int debug_sizes();
