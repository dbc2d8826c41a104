// Printing the Variables Manager's list: the visible columns from Variable
// on as a plain table in Courier New 9, the column captions and a rule at
// the top of every page, and a footer with the dataset's file name, the
// date and time and "Page n/m".
#pragma once
#include <QString>

class CVariableEditorView;
class QPrinter;
class QWidget;

// The text cut to the column: with c = column width / average character
// width, a text wider than the larger of c and 3 display columns is cut to
// c - 3 columns and "..." appended, when c is more than 3.
QString gui_print_fit_text(const QString &text, int column_width, int average_char_width);
// The file-name part of the dataset's path (S_FN), or "Untitled".
QString gui_dataset_file_name();

// Prints the list onto the printer (the selected rows only with
// selection); the number of pages printed.
int varmgr_print(QPrinter *printer, CVariableEditorView *view, bool selection);
// The rows per page and page count the job would have.
struct varmgr_print_plan {
    int rows = 0, rows_per_page = 0, pages = 0;
};
varmgr_print_plan varmgr_print_measure(QPrinter *printer, CVariableEditorView *view, bool selection);

// The page set-up the list prints with, kept in the settings under
// "VariableManager\PageSetup": the paper (its name, "Paper"), "Orientation"
// (portrait or landscape) and the margins in millimetres ("LeftMargin",
// "TopMargin", "RightMargin", "BottomMargin"). Without kept margins the
// pages keep half an inch from the paper's edges.
// Gives the printer the kept paper, orientation and margins.
void varmgr_page_setup_apply(QPrinter *printer);
// The page set-up dialog over owner; on OK its choice is kept. False when
// it was cancelled.
bool varmgr_page_setup(QWidget *owner);
