// The builder's drawing tools and its estimation-mode switch: the tool
// commands store the tool's code in the active canvas and tell the model
// the new mode; their update handlers check the active canvas's tool and
// give each button its tooltip with the key in parentheses.
#pragma once
#include <QIcon>

class QAction;
class SemBuilderFrame;

struct sem_tool_row {
    int command;
    int code;              // the canvas's tool code
    const char *word;      // the mode word "ModeChange" carries
    const char *key;       // accelerator, "" none
    const char *tip_key;   // "ui_core" key of the tooltip, "" none
    const char *icon;      // the picture in the resources' ":/sembuilder/tools/"
};

extern const sem_tool_row SEM_TOOL_ROWS[15];
// The row of a tool command, null for another command.
const sem_tool_row *sem_tool_row_of(int command);
// The tool's picture for its button (drawn from the SVG in the resources);
// a null icon for another command.
QIcon sem_tool_icon(int command);

// Command and update handlers of the tools (every row) and of the
// estimation-mode switch (40123).
void sem_tool_command(SemBuilderFrame *frame, int command);
void sem_tool_update(SemBuilderFrame *frame, int command, QAction *action);
void sem_estmode_command(SemBuilderFrame *frame);
void sem_estmode_update(SemBuilderFrame *frame, QAction *action);
