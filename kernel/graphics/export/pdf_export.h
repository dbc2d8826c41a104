// The graph translators to PDF: a kept graph (Graph2pdf) or a graph file
// (gph2pdf) replayed into the PDF graph device and saved as a one-page
// document. libharu's errors are recorded by pdf_export_error_handler;
// every front end tests the record after each group of calls and ends
// with the document freed and "unable to save PDF file", 691.
#pragma once
#include <hpdf.h>

#include <cstdint>
#include <string>

struct gr_device;

// The error record of the running PDF translation.
struct pdf_export_error_state {
    bool raised = false;
    HPDF_STATUS error = 0, detail = 0;
};
extern pdf_export_error_state pdf_export_error;

// The library's error callback: records the error (once), printing the
// message of the three TrueType errors it knows.
void pdf_export_error_handler(HPDF_STATUS error, HPDF_STATUS detail, void *user);
// A new document with the handler, the error record cleared; null after
// "unable to save PDF file".
HPDF_Doc pdf_export_new_document();
// "unable to save PDF file" and 691.
int pdf_export_failed();
// Saves the document as name (a leading home marker already expanded):
// 0, or 691 after the message, or 1 without one when Break ended the
// save; a file of that name is then untouched.
int pdf_export_save(HPDF_Doc doc, const std::string &name);

int translate_graph_pdf(gr_device *dev, const char *output);
// gph2pdf: the graph file open on fd, named source in the reader's
// messages.
int translate_gph_pdf(int fd, const char *source, const char *output);
// The options of a graph PDF translation into the device record.
int pdf_export_options();
