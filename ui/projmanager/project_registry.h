// The project manager panes that exist (one per do-file editor frame), and
// the save question for all their projects that the program asks before it
// exits (app_link.projects_query_save).
#pragma once
#include <vector>

class CKrProjectManager;

// The panes in the order they were made; each adds itself when made and
// goes when destroyed.
const std::vector<CKrProjectManager *> &proj_panes();
void proj_pane_register(CKrProjectManager *pane);
void proj_pane_unregister(CKrProjectManager *pane);

// Asks about every project with unsaved changes, pane by pane: 0 as soon as
// the user cancels one (nothing more is asked), else 1 (each saved or not as
// answered).
int proj_query_save_all();

// Sets and clears the kernel's hook for the question.
void proj_query_save_install();
void proj_query_save_remove();
