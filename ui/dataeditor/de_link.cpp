/*
 * Reaches the open Data Editor and its grid through one shared table of function pointers, each
 * tested before it is called.
 */
#include "ui/dataeditor/de_link.h"

#include "ui/dataeditor/data_grid.h"

de_frame_link_t de_frame_link;

QMainWindow *de_editor() { return de_frame_link.frame ? de_frame_link.frame() : nullptr; }

DataGrid *de_editor_grid_any()
{
    if (!de_editor() || !de_frame_link.grid) return nullptr;
    return de_frame_link.grid();
}

DataGrid *de_editor_grid()
{
    DataGrid *g = de_editor_grid_any();
    return g && !g->creating ? g : nullptr;
}
