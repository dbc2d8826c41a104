#pragma once
// Printing a graph, and the clipboard and metafile targets. A print job is
// the graph's page replayed into a PDF page, sent to a CUPS destination
// (the default, or the one a print dialog chose) as the job "Korva graph",
// or written to the device's output file when one is set. The printer preferences' magnifications scale the
// graph; a job for the printer places it inside the preferences' margins,
// while a job written to a file is the graph's page alone. There is no library that writes
// Windows or Enhanced Metafiles: those targets fail.
#include <cstddef>
#include <cstdint>

struct gr_device;

constexpr int GR_PLACEABLE_HEADER_BYTES = 22;
constexpr const char GR_PRINT_JOB_NAME[] = "Korva graph";

// Print of a window's graph: the default destination (the window's own
// print dialog, which asks for the destination first, calls
// graph_print_to). The replay runs the waiting window events; a close of
// the window asked meanwhile cancels the job and runs when it is done, so
// dev may be freed when this returns.
void graph_print(gr_device *dev);
// The same job for the destination a print dialog chose: the CUPS
// destination named printer (null or empty: the default), or, when file
// is not empty, that file (a PDF). The device's own targets are back as
// they were afterwards.
void graph_print_to(gr_device *dev, const char *printer, const char *file);
// true when the print cannot begin (no default destination and no output
// file, or the PDF cannot be made).
bool gr_print_begin(gr_device *dev);
// Ends the job; true when it was aborted (then nothing is printed or
// written).
bool gr_print_end(gr_device *dev, bool abort);
// The drawing rectangle of a printed page in pixels of 96 to the inch
// (left and top at the margins, the graph's size magnified), and the size
// in points of the PDF page that holds it with the same margins on the
// right and at the bottom.
void scr_print_page_rect(const gr_device *dev, int32_t rect[4], double *page_w_pt, double *page_h_pt);
// Copies the graph to the clipboard: the picture rendered at the clipboard
// preferences' size (the graph's own unless usegphsize is off, magnified by
// mag and xmag or ymag) and resolution (resx, resy dots an inch) with the
// clipboard scheme, as PNG, and the graph as SVG, handed together to the
// host's clipboard (gr_clipboard_put). Nothing without a host clipboard,
// for an empty or lost list, or when the picture cannot be made.
void graph_copy_clipboard(gr_device *dev);
// The host's clipboard: takes the PNG bytes and the SVG text and puts both
// formats on the clipboard at once. Null on the terminal host.
extern void (*gr_clipboard_put)(gr_device *dev, const uint8_t *png, size_t png_size, const char *svg,
                                size_t svg_size);
// The clipboard picture's size in pixels for a graph of xsize by ysize
// inches under the clipboard preferences.
void gr_clipboard_size(double xsize, double ysize, int *width, int *height);
bool wmf_begin(gr_device *dev, char *temp_name, int size);
int wmf_end(gr_device *dev, const char *temp_name);
int graph_metafile_save(gr_device *dev);
bool emf_begin(gr_device *dev);
int emf_end(gr_device *dev);
// The placeable header of a Windows Metafile of a page of w by h inches.
void gr_wmf_placeable_header(double w, double h, uint8_t out[GR_PLACEABLE_HEADER_BYTES]);
