#pragma once
// What graph programs read back from the drawing layer: gdi(name) about
// the current device, _gedi(...) about the graph editor's device,
// _sedi(pref ...) and _sedi(ispref ...) about the builder's preferences,
// and the dirty flag of a graph.
#include <string>

struct gr_device;

// The answer to gdi(name).
std::string gr_query_param(const std::string &name);
// The answer to _gedi(text).
std::string gedi_query(const std::string &text);
// The stored preferences after "pref" (section "gedi_" or "sedi_" and the
// first word, entry the second word); "" when nothing is stored.
std::string gedi_pref_get(const std::string &rest);
std::string sedi_pref_get(const std::string &rest);
// "1" when a value is stored there, else "0".
std::string sedi_pref_exists(const std::string &rest);
// The answer of a _sedi(...) reference: pref or ispref, else "".
std::string sedi_query(const std::string &text);

// True when the graph object of the device's name has dirty equal to 1.
bool graph_is_dirty(const gr_device *dev);
// Sets that member to 0 when it exists.
void graph_clear_dirty(const gr_device *dev);
