// The query command: the current settings in panels, each line naming the
// set command that changes the value, the value, and a note on what it may
// be. Without a word every panel; with one word one panel or a small
// hidden query.
#pragma once
#include <cstdint>
#include <string>

// The full listing, which `set` alone also shows.
int query_all();

// One panel line: "{col 7}", optional "{help topic:", "set <name>", "}",
// "{col 28}", the value (result style when flag is set) and an optional
// note (a leading "_" gives one blank and the rest, else "{col 39}" and the
// note). Values and notes are raw KMCL.
void query_line(int flag, const char *help, const char *name, const char *value, const char *note);

int query_memory_panel();
int query_output_panel();
int query_interface_panel();
int query_graphics_panel();
int query_efficiency_panel();
int query_network_panel();
int query_update_panel();
int query_trace_panel();
int query_kavu_panel();
int query_unicode_panel();
int query_other_panel();
int query_debug_panel();

// The panels that the areas above the settings show: each such area puts
// its panel into its slot when it registers. query with the slot's word
// runs it; with the slot empty the word is not known (error 198).
enum query_slot : int {
    QUERY_JAVA,   // "java": the Java system information (java)
    QUERY_SLOT_COUNT
};
extern int (*query_panels[QUERY_SLOT_COUNT])();

// The pieces of a panel: a panel's heading ("{hline}" and the title), and
// raw KMCL in the text style and in the result style.
void query_panel_head(const char *title);
void query_text(const char *kmcl);
void query_result(const char *kmcl);

// A byte count in the largest unit that divides it exactly: "1536", "32m",
// "1g"; 0 and counts not a multiple of 1,024 in plain digits.
std::string query_bytes_text(uint64_t bytes);
// Stores the r() results of query memory (r() is cleared first).
void query_memory_results();
