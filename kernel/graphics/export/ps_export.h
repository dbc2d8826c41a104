// The PostScript and EPS front ends of translate: a graph file or a kept
// graph written through the PostScript device with this call's options.
#pragma once

struct gr_device;
struct ps_device;

// From a graph file open on fd (named source in the reader's messages);
// record is ps_dev (PostScript) or eps_dev.
int translate_gph_ps(int fd, const char *source, const char *output, int mode, ps_device *record);
// From the display list of a kept graph (null: "could not find Graph
// window", 693).
int translate_graph_eps(gr_device *dev, const char *output, int mode, ps_device *record);
// The options of the current translate command into the record.
int ps_export_options(ps_device *record);
