// The panes' widgets in the main frame's docks.
#include "ui/mainframe/main_frame.h"

QWidget *main_pane_content(int id, QWidget *parent)
{
    (void)id;
    (void)parent;
    return nullptr;
}
