# Interface texts of the desktop program's main window (kind "ui_core"), by
# key. One "KEY = text" a line.

# Window and pane titles.
LBL_WINDOW_COMMAND = Command
LBL_WINDOW_VARIABLES = Variables
LBL_WINDOW_REVIEW = Review
LBL_WINDOW_GENERAL_PREFERENCES = General Preferences
LBL_WINDOW_PROPERTIES = Properties
LBL_WINDOW_RESULTS = Results

# The Review, Variables and Properties panes.
LBL_REVIEW_HEADER_NUM = #
LBL_REVIEW_HEADER_COMMAND = Command
LBL_REVIEW_HEADER_RC = _rc
LBL_REVIEW_FILTER_COMMANDS = Filter commands here
LBL_REVIEW_FILTER_CONFIGURE = Filter options
LBL_REVIEW_FILTER_SHOW_HIDE_ERRORS = Show or hide commands that failed
REVIEW_LBL_SAVE_REVIEW_CONTENTS = Save Review Contents
LBL_REPORT_EMPTY = There are no items to show.
LBL_VARIABLES_HEADER_SHOW = Show
LBL_VARIABLES_HEADER_VARIABLE = Name
LBL_VARIABLES_HEADER_LABEL = Label
LBL_VARIABLES_HEADER_TYPE = Type
LBL_VARIABLES_HEADER_FORMAT = Format
LBL_VARIABLES_HEADER_VALUE_LABEL = Value label
LBL_VARIABLES_FILTER_VARIABLES = Filter variables here
LBL_VARIABLES_FILTER_CONFIGURE = Filter options
PROPERTIES_LBL_VARIABLES = Variables
PROPERTIES_LBL_NAME = Name
PROPERTIES_LBL_LABEL = Label
PROPERTIES_LBL_TYPE = Type
PROPERTIES_LBL_FORMAT = Format
PROPERTIES_LBL_VALUE_LABEL = Value label
PROPERTIES_LBL_NOTES = Notes
PROPERTIES_LBL_DATA = Data
PROPERTIES_LBL_FILENAME = Filename
PROPERTIES_LBL_FULLPATH = Full path
PROPERTIES_LBL_OBSERVATIONS = Observations
PROPERTIES_LBL_SIZE = Size
PROPERTIES_LBL_MEMORY = Memory
PROPERTIES_LBL_SORTEDBY = Sorted by
PROPERTIES_LBL_SELECTED_FMT = {0} variables selected
PROPERTIES_LBL_LOCK_UNLOCK = Lock or unlock the Properties
PROPERTIES_LBL_PREVIOUS_VARIABLE = Previous variable
PROPERTIES_LBL_NEXT_VARIABLE = Next variable
LBL_ADD_NOTE = <add note>
WINDOW_DOEDIT_NEW = New Do-file Editor
WINDOW_DOEDIT_CLOSE_ALL = Close All Do-file Editors
WINDOW_VIEWER_NEW = New Viewer
WINDOW_VIEWER_CLOSE_ALL = Close All Viewers
WINDOW_GRAPH_TOP_GRAPH = Bring Graph to Front
WINDOW_GRAPH_CLOSE_ALL = Close All Graphs
LBL_WINDOW_GRAPH = Graph
LBL_WINDOW_SEM_BUILDER = SEM Builder

# The main toolbar's tooltips.
TB_FILE_OPEN = Open
TB_FILE_SAVE = Save
TB_MAIN_PRINT_RESULTS = Print
TB_MAIN_LOG = Log begin, close or suspend
TB_MAIN_NEW_VIEWER = New Viewer
TB_MAIN_GRAPH_TO_FRONT = Bring Graph Window to Front
TB_MAIN_NEW_DOFILE_EDITOR = New Do-file Editor
TB_MAIN_DATA_EDITOR_EDIT = Data Editor (Edit)
TB_MAIN_DATA_EDITOR_BROWSE = Data Editor (Browse)
TB_MANAGE_VARIABLES = Variables Manager
TB_MAIN_SHOW_MORE = More
TB_MAIN_CLEAR_MORE = Clear --more-- Condition
TB_MAIN_BREAK = Break

# The docking panes' caption buttons.
LBL_DOCKINGPANE_FILTERBAR = Show or hide the filter bar
LBL_DOCKINGPANE_AUTOHIDE = Auto Hide
LBL_DOCKINGPANE_CLOSE = Close
LBL_DOCKINGPANE_MAXIMIZE = Maximize
LBL_DOCKINGPANE_RESTORE = Restore
LBL_DOCKINGPANE_MENU = Window Position
LBL_DOCKINGPANE_SELECTWINDOW_ACTIVETOOLS = Active Tools
LBL_DOCKINGPANE_SELECTWINDOW_ACTIVEFILES = Active Files

# The Variables Manager.
LBL_WINDOW_VARIABLE_MANAGER = Variables Manager
LBL_WINDOW_VARIABLE_PROPERTIES = Variable Properties
VARMANAGER_LBL_VARIABLE = Variable
VARMANAGER_LBL_LABEL = Label
VARMANAGER_LBL_TYPE = Type
VARMANAGER_LBL_FORMAT = Format
VARMANAGER_LBL_VALUE_LABEL = Value label
VARMANAGER_LBL_NOTES = Notes
VARMANAGER_LBL_NO_NOTES = No notes
VARMANAGER_LBL_1_NOTE = 1 note
VARMANAGER_LBL_NUMBER_NOTES_FMT = {0} notes
VARMANAGER_LBL_VARS_SELECTED_FMT = {0} variables selected
VARMANAGE_STATUS_BUSY_BROWSE = Busy: the list waits for the running command
STATUS_READY = Ready
STATUS_VARS_FMT = Vars: {0}
LBL_YES = Yes
LBL_REPORT_GROUP_BY = Drag a column header here to group by that column
LBL_VARIABLES_TOOLTIP_FORMAT = Create a display format
LBL_VARIABLES_TOOLTIP_VALUELAB = Manage value labels
LBL_VARIABLES_TOOLTIP_PREV = Previous variable
LBL_VARIABLES_TOOLTIP_NEXT = Next variable
LBL_VARIABLES_TOOLTIP_NOTES = Manage notes
BTN_CREATE = Create...
BTN_MANAGE = Manage...
BTN_APPLY = Apply
BTN_RESET = Reset

# The Viewer's toolbar and new documents.
FN_UNTITLED = Untitled
VIEWER_TB_BACK = Back
VIEWER_TB_FORWARD = Forward
VIEWER_TB_RELOAD_PAGE = Refresh
VIEWER_TB_PRINT = Print
VIEWER_TB_FIND_TEXT = Find
VIEWER_TB_COMMAND = Command
VIEWER_TB_SEARCH = Search

# The Find bar of the text windows.
FIND_LBL_FIND = Find:
FIND_LBL_PREVIOUS = Previous
FIND_LBL_NEXT = Next
FIND_LBL_HIGHLIGHT = Highlight all
FIND_LBL_MATCH_CASE = Match case

# The Data Editor's find bar and print commands.
LBL_CLOSE = Close
LBL_FIND = Find
DATA_EDITOR_FIND_CONFIGURE = Find options
FIND_LBL_NOT_FOUND = Not found
FIND_LBL_SEARCH_WRAPPED = Reached the end, continued from the top
FIND_LBL_SEARCH_WRAPPED_BACKWARDS = Reached the top, continued from the end
TB_FILE_PRINT = Print
BTN_CANCEL = Cancel
