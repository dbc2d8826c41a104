#pragma once
// Printing a graph, and the clipboard and metafile targets. A print job is
// the graph's page replayed into a PDF page, sent to the default CUPS
// destination as the job "Korva graph", or written to the device's output
// file when one is set. The printer preferences' magnifications scale the
// graph; a job for the printer places it inside the preferences' margins,
// while a job written to a file is the graph's page alone. This build has no clipboard and
// no library that writes Windows or Enhanced Metafiles: those targets fail.
#include <cstdint>

struct gr_device;

constexpr int GR_PLACEABLE_HEADER_BYTES = 22;
constexpr const char GR_PRINT_JOB_NAME[] = "Korva graph";

// Interactive print: the default destination (there is no dialog here).
// The replay runs the waiting window events; a close of the window asked
// meanwhile cancels the job and runs when it is done, so dev may be freed
// when this returns.
void graph_print(gr_device *dev);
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
// Nothing: there is no clipboard on the terminal host.
void graph_copy_clipboard(gr_device *dev);
bool wmf_begin(gr_device *dev, char *temp_name, int size);
int wmf_end(gr_device *dev, const char *temp_name);
int graph_metafile_save(gr_device *dev);
bool emf_begin(gr_device *dev);
int emf_end(gr_device *dev);
// The placeable header of a Windows Metafile of a page of w by h inches.
void gr_wmf_placeable_header(double w, double h, uint8_t out[GR_PLACEABLE_HEADER_BYTES]);
