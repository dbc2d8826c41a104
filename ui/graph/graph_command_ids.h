// Command numbers of the graph window: its frame's menus, bars and keys,
// the view's window commands and the items of its Object menu. The graph
// editor's tools, recorder and browser keep theirs beside their code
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
    // The Edit menu's other items.
    GRAPH_CMD_RENAME_GRAPH = 33083,
    GRAPH_CMD_APPLY_SCHEME = 33121,
    // The Object menu, in its order (the view's context menu offers the
    // same items).
    GRAPH_CMD_OBJECT_HIDE_SHOW = 33087,
    GRAPH_CMD_OBJECT_DELETE = 33088,
    GRAPH_CMD_OBJECT_LOCK = 33124,
    GRAPH_CMD_OBJECT_UNLOCK_ALL = 33123,
    GRAPH_CMD_OBJECT_LOCK_POSITION = 33125,
    GRAPH_CMD_OBJECT_PROPERTIES = 33092,
    GRAPH_CMD_OBS_PROPERTIES = 33127,
    GRAPH_CMD_OBJECT_SPECIFIC_PROPERTIES = 33130,
    GRAPH_CMD_TICK_PROPERTIES = 33126,
    GRAPH_CMD_ADD_TICK = 33095,
    GRAPH_CMD_DESELECT = 33086,
    // The Graph menu.
    GRAPH_CMD_GRAPH_TITLES = 33096,
    GRAPH_CMD_GRAPH_SIZE = 33097,
    GRAPH_CMD_ASPECT_RATIO = 33098,
    GRAPH_CMD_GRAPH_REGION = 33099,
    GRAPH_CMD_GRAPH_BY = 33100,
    GRAPH_CMD_PLOT_REGION = 33101,
    GRAPH_CMD_ADD_REFERENCE_LINES = 33102,
    GRAPH_CMD_LEGEND = 33103,
    GRAPH_CMD_X_AXIS = 33119,
    GRAPH_CMD_Y_AXIS = 33120,
    // The Help menu.
    GRAPH_CMD_HELP_EDITOR = 33111,
    GRAPH_CMD_HELP_ADVICE = 33135,
    GRAPH_CMD_HELP_CONTENTS = 33112,
    GRAPH_CMD_HELP_SEARCH = 33113,
    GRAPH_CMD_HELP_SEARCH_COMMAND = 33114,
    // The nothing-selected label of the Object properties bar.
    GRAPH_CMD_OBJECT_BAR_LABEL = 32918,
};
