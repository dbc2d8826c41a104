// The graph editor's command ids: its Object, Graph and Help menus, the
// bar buttons of the editor frame and the grid-cell buttons. The tools,
// the recorder and edit mode keep theirs beside their commands
// (gedit_tools.h, gedit_recorder.h, gedit_mode.h).
#pragma once

enum gedit_command_id {
    // The Object menu: the commands that run an extra item of the selected
    // object's context menu, Unlock All and Deselect.
    GEDIT_CMD_HIDE_SHOW = 33087,
    GEDIT_CMD_DELETE = 33088,
    GEDIT_CMD_LOCK_OBJECT = 33124,
    GEDIT_CMD_LOCK_POSITION = 33125,
    GEDIT_CMD_OBJECT_PROPERTIES = 33092,
    GEDIT_CMD_OBS_PROPERTIES = 33127,
    GEDIT_CMD_SPECIFIC_PROPERTIES = 33130,
    GEDIT_CMD_TICK_PROPERTIES = 33126,
    GEDIT_CMD_ADD_TICK = 33095,
    GEDIT_CMD_UNLOCK_ALL = 33123,
    GEDIT_CMD_DESELECT = 33086,

    // The Edit menu's Rename Graph and Apply Scheme.
    GEDIT_CMD_RENAME = 33083,
    GEDIT_CMD_SCHEME = 33121,

    // The Graph menu: each selects a graph's object and opens its dialog.
    GEDIT_CMD_TITLES = 33096,
    GEDIT_CMD_GRAPH_SIZE = 33097,
    GEDIT_CMD_ASPECT_RATIO = 33098,
    GEDIT_CMD_GRAPH_REGION = 33099,
    GEDIT_CMD_BY = 33100,
    GEDIT_CMD_PLOT_REGION = 33101,
    GEDIT_CMD_REFERENCE_LINES = 33102,
    GEDIT_CMD_LEGEND = 33103,
    GEDIT_CMD_XAXIS = 33119,
    GEDIT_CMD_YAXIS = 33120,

    // The Help menu, and the main window's help commands they run.
    GEDIT_CMD_HELP_EDITOR = 33111,
    GEDIT_CMD_HELP_ADVICE = 33135,
    GEDIT_CMD_HELP_CONTENTS = 33112,
    GEDIT_CMD_HELP_SEARCH = 33113,
    GEDIT_CMD_HELP_SEARCH_COMMAND = 33114,
    GEDIT_MAIN_HELP_ADVICE = 119,
    GEDIT_MAIN_HELP_CONTENTS = 120,
    GEDIT_MAIN_HELP_SEARCH = 121,
    GEDIT_MAIN_HELP_SEARCH_COMMAND = 122,

    // The arrow barbs' buttons of the editor frame.
    GEDIT_CMD_TAIL_BARBS = 32958,
    GEDIT_CMD_HEAD_BARBS = 32959,

    // The grid-cell buttons: expand (left, right, above, below, the whole
    // row, the whole column) and contract (left, right, above, below).
    GEDIT_CMD_EXPAND_CELL = 33060,
    GEDIT_CMD_EXPAND_FIRST = 33061,
    GEDIT_CMD_EXPAND_LAST = 33066,
    GEDIT_CMD_EXPAND_RANGE_LAST = 33069,
    GEDIT_CMD_CONTRACT_CELL = 33070,
    GEDIT_CMD_CONTRACT_FIRST = 33071,
    GEDIT_CMD_CONTRACT_LAST = 33074,
    GEDIT_CMD_CONTRACT_RANGE_LAST = 33079,
};
