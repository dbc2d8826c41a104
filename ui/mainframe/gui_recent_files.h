// The main window's File Open and the opening of a recent dataset. Files
// opened from File Open or a recent list go through the opening by kind
// (gui_open_file_by_kind); the lists themselves are ui/panes/recent_list.h.
#pragma once
#include <string>
#include <vector>

#include "ui/panes/recent_list.h"

class QWidget;

// The File Open filter: "description|patterns|" pairs ending in "|", built
// from the localised texts on the first call and kept for the run.
const std::string &gui_file_open_filter();

// File Open: a dialog of the program's files (the first entry all of
// them); the chosen file opens by its kind, a file of no kind as a
// dataset. The current folder is the same afterwards.
void gui_file_open(QWidget *owner);

// The recent-dataset command id (8100 + n): opens entry n of the dataset
// list as a dataset, whatever its extension. False for an id out of range
// or an entry that is not there.
bool gui_open_recent(int id);
