// Command numbers of the graph window: its frame's file commands and the
// view's window commands. The graph editor's menus and bars are named in
// gedit_command_ids.h, its tools, recorder and browser beside their code
// (gedit_tools.h, gedit_recorder.h, gedit_mode.h).
#pragma once

// Command ids of the graph views and documents.
enum graph_cmd_id {
    GRAPH_CMD_SAVE = 47,
    GRAPH_CMD_SAVE_AS = 48,
    GRAPH_CMD_COPY = 147,
    GRAPH_CMD_PRINT = 149,
    GRAPH_CMD_REDRAW_BROWSER = 32916,
    GRAPH_CMD_OBJECT_TOOLBAR = 32917,
    GRAPH_CMD_START_EDITOR = 32942,
    GRAPH_CMD_PICK_CORNER = 32960,
    GRAPH_CMD_FILE_SAVE = 57603,
    GRAPH_CMD_FILE_SAVE_AS = 57604,
    GRAPH_CMD_FILE_PRINT = 57607,
    GRAPH_CMD_EDIT_COPY = 57634,
    GRAPH_CMD_PREFERENCES = 32839,
    GRAPH_CMD_SYS_PREFERENCES = 0xF900,
    GRAPH_CMD_MENU_FIRST = 10000,
    GRAPH_CMD_MENU_LAST = 10100,
};

// Command ids of the frame's menus and bars beside those of the views.
enum graph_frame_cmd_id {
    GRAPH_CMD_SAVE_AS_DOC = 47,
    GRAPH_CMD_NOTHING = 49,
    GRAPH_CMD_EXIT = 32872,
    GRAPH_CMD_UNDO = 33081,
    GRAPH_CMD_REDO = 33082,
    GRAPH_CMD_FILE_NEW = 57600,
    GRAPH_CMD_FILE_OPEN = 57601,
    GRAPH_CMD_FILE_CLOSE = 57602,
    GRAPH_CMD_SYS_PREFS = 63744,
    GRAPH_RESOURCE_FRAME = 198,
};
