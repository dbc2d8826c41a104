// The print dialog of a graph window (and of the SEM Builder's diagram):
// the destination is chosen first, then the graph prints there.
#pragma once

class QPrintDialog;
class QWidget;
struct gr_device;

// What the dialog's run may answer besides QDialog::Accepted and Rejected:
// print on the device's present destination without asking (the tests'
// answer when they have set that destination themselves).
constexpr int GRAPH_PRINT_AS_SET = 2;
// Runs the dialog: its exec(), unless a test put its own answer here.
extern int (*graph_print_dialog_run)(QPrintDialog *dialog);

// Shows the print dialog over owner (the graph's window; the main window
// when null) and prints the graph on the destination chosen: a CUPS
// printer, or a PDF file. Nothing when the dialog is cancelled. The printer
// chosen is where the next dialog starts.
void graph_print_with_dialog(gr_device *dev, QWidget *owner);
