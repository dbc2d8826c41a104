// The command ids of the main window's menus, toolbar and dynamic popups.
// The menu builder, the toolbar, the frame's command routing and its
// update handlers all use these names; the numbers are the ones the kernel's
// window layer and the menu-definition files know.
#pragma once

enum : int {
    // File menu.
    CMD_FILE_SAVE = 46,
    CMD_FILE_VIEW = 118,
    CMD_FILE_DO = 143,
    CMD_FILE_FILENAME = 109,
    CMD_FILE_CWD = 110,
    CMD_FILE_OPEN = 160,
    CMD_FILE_SAVEAS = 162,
    CMD_FILE_EXAMPLE_DATA = 184,
    CMD_FILE_EXIT = 142,
    CMD_LOG_BEGIN = 92,
    CMD_LOG_CLOSE = 93,
    CMD_LOG_SUSPEND = 94,
    CMD_LOG_RESUME = 95,
    CMD_LOG_VIEW = 96,
    CMD_LOG_TRANSLATE = 97,

    // Edit menu.
    CMD_EDIT_COPY = 147,
    CMD_EDIT_COPY_TABLE = 136,
    CMD_EDIT_COPY_HTML = 172,
    CMD_EDIT_COPY_PICTURE = 164,
    CMD_EDIT_PASTE = 148,
    CMD_EDIT_SELECT_ALL = 32881,
    CMD_EDIT_CLEAR_RESULTS = 103,
    CMD_EDIT_FIND = 57636,
    CMD_EDIT_FIND_NEXT = 57640,
    CMD_EDIT_TABLE_COPY_OPTIONS = 138,
    CMD_PREFS_GENERAL = 63488,
    CMD_PREFS_GRAPH = 63744,
    CMD_UI_LANGUAGE = 297,
    CMD_RESET_FILE_ASSOC = 171,

    // Window menu.
    CMD_WINDOW_COMMAND = 154,
    CMD_WINDOW_RESULTS = 152,
    CMD_WINDOW_TOP_GRAPH = 153,
    CMD_WINDOW_REVIEW = 155,
    CMD_WINDOW_VARIABLES = 156,
    CMD_WINDOW_PROPERTIES = 60042,
    CMD_WINDOW_DATA_EDITOR = 263,
    CMD_WINDOW_VARIABLES_MANAGER = 269,
    CMD_WINDOW_CASCADE = 57650,
    CMD_WINDOW_TILE = 57651,

    // Help menu.
    CMD_HELP_ANNOUNCEMENTS = 116,
    CMD_HELP_PDF_DOC = 117,
    CMD_HELP_ADVICE = 119,
    CMD_HELP_CONTENTS = 120,
    CMD_HELP_SEARCH = 121,
    CMD_HELP_SEARCH_COMMAND = 122,
    CMD_HELP_WHATSNEW = 123,
    CMD_HELP_UPDATE_CHECK = 124,
    CMD_HELP_QJ_USER = 125,
    CMD_HELP_NEWS = 126,
    CMD_HELP_RESOURCES = 345,
    CMD_HELP_ABOUT = 146,

    // Toolbar (besides File Open, Save and the popups below).
    CMD_TB_LOG = 79,
    CMD_TB_DATA_EDITOR_EDIT = 86,
    CMD_TB_DATA_EDITOR_BROWSE = 87,
    CMD_TB_MORE = 88,
    CMD_TB_BREAK = 89,
    CMD_TB_VARIABLES_MANAGER = 33187,
    CMD_MORE_CLEAR = 38812,
    CMD_MORE_SHOW = 38813,

    // Java UI requests and the customisation sheet.
    CMD_JAVA_REQUEST = 107,
    CMD_CUSTOMIZE = 35001,
    CMD_CHOOSE_FONT = 61952,

    // Popups filled when they open (their own id is the popup's) and the
    // ranges of their items.
    CMD_POPUP_DOEDIT_WINDOW = 35400,    // Window > do-file editors; items from 35401
    CMD_POPUP_DOEDIT_TOOLBAR = 35499,   // toolbar dropdown; items from 35500
    CMD_POPUP_VIEWER_WINDOW = 35599,    // Window > Viewers; items from 35600
    CMD_POPUP_VIEWER_TOOLBAR = 35699,   // toolbar dropdown; items from 35700
    CMD_POPUP_GRAPH_WINDOW = 35799,     // Window > graphs; items from 35800
    CMD_POPUP_GRAPH_TOOLBAR = 35899,    // toolbar dropdown; items from 35900
    CMD_POPUP_PRINT = 35999,            // print dropdown; items from 36000
    CMD_POPUP_PRINT_LAST = 36098,
    CMD_CLOSE_ALL_VIEWERS = 38807,
    CMD_CLOSE_ALL_GRAPHS = 38808,
    CMD_CLOSE_ALL_DOEDITORS = 38809,

    // Recent-file lists (16 entries each).
    CMD_RECENT_DATA_FIRST = 8100,
    CMD_RECENT_DATA_LAST = 8115,
    CMD_RECENT_FILE_FIRST = 8200,
    CMD_RECENT_FILE_LAST = 8215,

    // Window preferences, built-in layouts and named sets.
    CMD_SAVE_WINDOW_PREFS = 157,
    CMD_LOAD_WINDOW_PREFS = 158,
    CMD_LAYOUT_WIDESCREEN = 299,
    CMD_LAYOUT_COMBINED = 300,
    CMD_LAYOUT_FLOATING = 301,
    CMD_LAYOUT_COMPACT = 302,
    CMD_LAYOUT_800 = 303,
    CMD_LAYOUT_1024 = 304,
    CMD_LAYOUT_1024LG = 305,
    CMD_LAYOUT_1080P = 306,
    CMD_DELETE_SETS_MENU = 6997,
    CMD_LOAD_SETS_MENU = 6998,
    CMD_SAVE_NEW_SET = 6999,
    CMD_LOAD_SET_FIRST = 7000,
    CMD_SAVE_SET_FIRST = 7050,
    CMD_DELETE_SET_FIRST = 7100,

    // The pane-caption menu's filter-bar item.
    CMD_PANE_FILTERBAR = 100,

    // Menu items that the menu-definition files and `window menu` add.
    CMD_USER_FIRST = 20000,
    CMD_USER_LAST = 22500,

    // The Data Editor's menu bar.
    CMD_DE_FILE_NEW = 33173,
    CMD_DE_FILE_OPEN = 57601,
    CMD_DE_FILE_SAVE = 57603,
    CMD_DE_FILE_SAVEAS = 57604,
    CMD_DE_FILE_PRINT = 57607,
    CMD_DE_FILE_PRINT_PREVIEW = 33407,
    CMD_DE_FILE_EXIT = 33214,
    CMD_DE_PASTE_SPECIAL = 57639,
    CMD_DE_PREFERENCES = 32839,
    CMD_DE_VIEW_VARIABLES = 60041,
    CMD_DE_VIEW_PROPERTIES = 60042,
    CMD_DE_VIEW_SNAPSHOTS = 60040,
    CMD_DE_EDIT_MODE = 33202,
    CMD_DE_BROWSE_MODE_ON = 33203,   // the bar's Browse button
    CMD_DE_EDIT_MODE_ON = 33204,     // the bar's Edit button
    CMD_DE_VARIABLES_MANAGER = 33187,
    CMD_DE_GENERATE_INSERT = 33141,
    CMD_DE_GENERATE_ADD = 33140,
    CMD_DE_REPLACE = 33176,
    CMD_DE_INSOBS_INSERT = 33143,
    CMD_DE_INSOBS_ADD = 33142,
    CMD_DE_SORT = 33177,
    CMD_DE_MANAGE_VALUELABELS = 33179,
    CMD_DE_HIDE_VALUELABELS = 33178,
    CMD_DE_KEEP_SELECTED = 33217,
    CMD_DE_DROP_SELECTED = 33218,
    CMD_DE_DESTRING = 38001,
    CMD_DE_TOSTRING = 38002,
    CMD_DE_ENCODE = 38003,
    CMD_DE_DECODE = 38004,
    CMD_DE_FILTER_OBS = 33215,
    CMD_DE_HIDE_SELECTED_VARS = 33192,
    CMD_DE_SHOW_ONLY_SELECTED = 33193,
    CMD_DE_UNFILTER = 33171,

    // Status-bar indicators.
    CMD_INDICATOR_OVR = 59140,

    // The window layer's commands that the kernel hands the frame.
    CMD_WINDOW_VIEWER_NEW = 59,
    CMD_WINDOW_RESULTS_FRONT = 82,
    CMD_PANE_NEXT = 175,
    CMD_PANE_PREVIOUS = 176,

    // The Command window's edit control.
    CMD_CMDWIN_SELECT_ALL = 177,
    CMD_CMDWIN_UNDO = 199,
    CMD_CMDWIN_CUT = 768,
    CMD_CMDWIN_COPY = 769,
    CMD_CMDWIN_PASTE = 770,
    CMD_CMDWIN_CLEAR = 771,
};
