// The graph translators to metafiles and to the printer. The terminal
// host has no library that writes Windows or Enhanced Metafiles and no
// Graph window handle: the metafile translators of a graph file check
// their options and output and then answer that the metafile cannot be
// made, and so do the Graph window variants (on the terminal, whose
// devices have no window, they answer that no Graph window is open).
// gph2prn prints a graph file, and Graph2prn the front-most Graph window's
// drawing, through the screen device's print job (CUPS, or a printer
// file); on the terminal no device has a window, so Graph2prn answers
// that no Graph window is open.
#pragma once

struct gr_device;
struct scr_output_settings;

// gph2wmf (emf false) and gph2emf (emf true) of the graph file open on fd.
int translate_gph_metafile(int fd, const char *output, int mode, bool emf);
// Graph2wmf and Graph2emf.
int translate_graph_metafile(const char *output, int mode, bool emf);
// gph2prn: the graph file open on fd (named source in the reader's
// messages) printed, or written to output when one is named.
int translate_gph_prn(int fd, const char *source, const char *output, int mode);
// Graph2prn: the drawing of the front-most Graph window printed, or
// written to output when one is named.
int translate_graph_prn(const char *output, int mode);

// The options of the metafile translators, checked in their fixed order.
int metafile_export_options();
// The options of the printing translators, in their fixed order, into the
// output settings of the print job.
int print_export_options(scr_output_settings *out);
