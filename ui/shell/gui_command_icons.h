// The pictures of the commands that several windows show on their tool
// bars: one picture for each command, the same in every window (the main
// window, the Data Editor, the do-file editor, the graph window), taken
// from the desktop's icon theme when it has the command's icon and else
// from the program's own set.
#pragma once
#include <QIcon>

class QStyle;

enum gui_command_picture : int {
    GUI_PICTURE_NEW,
    GUI_PICTURE_OPEN,
    GUI_PICTURE_SAVE,
    GUI_PICTURE_PRINT,
    GUI_PICTURE_FIND,
    GUI_PICTURE_CUT,
    GUI_PICTURE_COPY,
    GUI_PICTURE_PASTE,
    GUI_PICTURE_UNDO,
    GUI_PICTURE_REDO,
};

QIcon gui_command_icon(gui_command_picture which, const QStyle *style);
