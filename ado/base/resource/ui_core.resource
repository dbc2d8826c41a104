# Interface texts of the desktop program's main window (kind "ui_core"), by
# key. One "KEY = text" a line.

# Window and pane titles.
LBL_WINDOW_COMMAND = Command
LBL_WINDOW_VARIABLES = Variables
LBL_WINDOW_REVIEW = Review
LBL_WINDOW_GENERAL_PREFERENCES = General Preferences
LBL_WINDOW_PROPERTIES = Properties
LBL_WINDOW_RESULTS = Results
LBL_WINDOW_ABOUT_KORVA = About Korva

# The About box.
ABOUT_LBL_MEM_TOTAL = Total physical memory:
ABOUT_LBL_MEM_AVAIL = Available physical memory:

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

# The project manager of the do-file editor
PROJECTM_LBL_FILTER_HINT = Filter
PROJECTM_LBL_SEARCH_HINT = Search
PROJECTM_PROPERTIES_LBL_ITEM = Item
PROJECTM_PROPERTIES_LBL_NAME = Name
PROJECTM_PROPERTIES_LBL_TYPE = Type
PROJECTM_PROPERTIES_LBL_LOCATION = Location
PROJECTM_PROPERTIES_LBL_LOCATION_REL = Relative
PROJECTM_PROPERTIES_LBL_LOCATION_ABS = Absolute
PROJECTM_PROPERTIES_LBL_RELPATH = Relative path
PROJECTM_PROPERTIES_LBL_FULLPATH = Full path
PROJECTM_PROPERTIES_LBL_TYPE_DOC = Document
PROJECTM_PROPERTIES_LBL_TYPE_GROUP = Group
PROJECTM_PROPERTIES_LBL_TYPE_PROJ = Project
# The Data Editor's Snapshots pane.
LBL_WINDOW_SNAPSHOT = Snapshots
LBL_SNAPSHOT_HEADER_NUM = #
LBL_SNAPSHOT_HEADER_LABEL = Label
LBL_SNAPSHOT_HEADER_TIMESTAMP = Created
LBL_SNAPSHOT_HEADER_SOURCE = Source
TB_SNAPSHOT_ADD = Save a snapshot
TB_SNAPSHOT_RELABEL = Change the label
TB_SNAPSHOT_RESTORE = Restore the snapshot
TB_SNAPSHOT_REMOVE = Remove snapshots
# The Data Editor's find bar and print commands.
LBL_CLOSE = Close
LBL_FIND = Find
DATA_EDITOR_FIND_CONFIGURE = Find options
FIND_LBL_NOT_FOUND = Not found
FIND_LBL_SEARCH_WRAPPED = Reached the end, continued from the top
FIND_LBL_SEARCH_WRAPPED_BACKWARDS = Reached the top, continued from the end
TB_FILE_PRINT = Print
BTN_CANCEL = Cancel
# Do-file editor view: status bar and tool tips.
STATUS_DOEDIT_LINE_FMT = Line: {0}, Col: {1}
TB_EDIT_CUT = Cut
TB_EDIT_COPY = Copy
TB_EDIT_PASTE = Paste
TB_EDIT_UNDO = Undo
TB_EDIT_REDO = Redo
TB_DOEDIT_BOOKMARK = Toggle bookmark
TB_DOEDIT_NEXT_BOOKMARK = Next bookmark
TB_DOEDIT_PREVIOUS_BOOKMARK = Previous bookmark
TB_DOEDIT_SHOW_IN_VIEWER = Show file in Viewer
TB_DOEDIT_PRINT = Print
TB_DOEDIT_EXECUTE_SEL_DO = Execute selection (do)
TB_DOEDIT_EXECUTE_DO = Execute (do)
TB_DOEDIT_EXECUTE_SEL_QUIETLY_RUN = Execute selection quietly (run)
TB_DOEDIT_EXECUTE_QUIETLY_RUN = Execute quietly (run)
# Do-file editor frame.
TB_FILE_NEW = New Do-file
LBL_WINDOW_PROJECT = Project
LBL_WINDOW_DOEDIT = Do-file Editor
DATA_EDITOR_LBL_WINDOW_EDIT = Data Editor (Edit)
DATA_EDITOR_LBL_WINDOW_BROWSE = Data Editor (Browse)
DATA_EDITOR_TB_SNAPSHOT = Snapshots
DATA_EDITOR_TB_VARIABLES = Variables
DATA_EDITOR_TB_PROPERTIES = Properties
DATA_EDITOR_STATUS_BUSY_NOT_ACCESSIBLE = Busy: the Data Editor is not accessible while a command runs
DATA_EDITOR_STATUS_MODE_EDIT = Mode: Edit
DATA_EDITOR_STATUS_MODE_BROWSE = Mode: Browse
DATA_EDITOR_STATUS_BROWSE_READ_ONLY = Browse mode: the cells cannot be changed
DATA_EDITOR_STATUS_BINARY_NOEDIT = Binary: not editable here
DATA_EDITOR_STATUS_LENGTH_NOEDIT_FMT = Length: {0} (too long to edit here)
DATA_EDITOR_STATUS_LENGTH_FMT = Length: {0}
DATA_EDITOR_STATUS_FILTERED_VARS_FMT = Vars: {0} of {1}
DATA_EDITOR_STATUS_ORDER_DATASET = Order: Dataset
DATA_EDITOR_STATUS_ORDER_MODIFIED = Order: Modified
DATA_EDITOR_STATUS_FILTERED_OBS_FMT = Obs: {0} of {1}
DATA_EDITOR_STATUS_OBS_FMT = Obs: {0}
DATA_EDITOR_STATUS_FILTER_BUILDING = Filter: Building
DATA_EDITOR_STATUS_FILTER_OFF = Filter: Off
DATA_EDITOR_STATUS_FILTER_ON = Filter: On
DATA_EDITOR_STATUS_FILTER_ERROR = Filter: Error
DATA_EDITOR_TB_LOCATION = Current cell
DATA_EDITOR_TB_VALUE = Value of the current cell
# SEM Builder: the drawing tools and the estimation-mode switch.
SEM_SELECT = Select
SEM_ADD_OBSERVED_VARIABLE = Observed variable
SEM_ADD_GENERALIZED_RESPONSE_VARIABLE = Generalized response
SEM_ADD_LATENT_VARIABLE = Latent variable
SEM_ADD_MULTILEVEL_LATENT_VARIABLE = Multilevel latent variable
SEM_ADD_PATH = Path
SEM_ADD_COVARIANCE = Covariance
SEM_ADD_MEASUREMENT_MODEL = Measurement component
SEM_ADD_OBSERVED_VARIABLES_SET = Observed variables set
SEM_ADD_LATENT_VARIABLES_SET = Latent variables set
SEM_ADD_REGRESSION_MODEL = Regression component
SEM_ADD_TEXT = Text
SEM_ADD_AREA = Area
SEM_TB_GENERALIZED = GSEM
SEM_CHANGE_STANDARD_LINEAR_SEM = Change to standard linear SEM
SEM_CHANGE_GENERALIZED_SEM = Change to generalized SEM
# SEM Builder: the Context Bar.
SEM_CST_LBL_NAME = Name:
SEM_CST_ENTRY_LATENT_VARIABLE_TIP = Name of the latent variable
SEM_CST_LBL_LABEL = Label:
SEM_CST_LBL_LATENT_VARIABLE_LABEL_TIP = Label of the latent variable
SEM_CST_LBL_NAME_LEVEL = Level:
SEM_CST_ENTRY_NESTING_LEVEL_LATENT_TIP = Variables that identify the nesting level
SEM_CST_BTN_SET_NESTING_LEVEL_LATENT_TIP = Choose the variables of the nesting level
SEM_CST_LBL_VARIABLE = Variable:
SEM_CST_COMBO_OBSERVED_VARIABLE_NAME_TIP = Observed variable
SEM_CST_LBL_LEVEL = Level:
SEM_CST_COMBO_LEVEL_TIP = Level of the response variable
SEM_CST_LBL_FAMILY_LINK = Family/Link:
SEM_CST_COMBO_FAMILY_LINK_TIP = Family and link of the response
SEM_CST_ENTRY_ERROR_VARIABLE_LABEL_TIP = Label of the error variable
SEM_CST_BTN_MIRROR = Mirror
SEM_CST_BTN_MIRROR_TIP = Mirror the covariance's curve
SEM_CST_COMBO_SIZE = Size:
SEM_CST_COMBO_SIZE_TIP = Font size of the text
SEM_CST_BTN_MODIFY_TEXT = Modify text
SEM_CST_BTN_MODIFY_TEXT_TIP = Edit the text of the text box
SEM_CST_COMBO_COLOR = Color:
SEM_CST_COMBO_AREA_COLOR_TIP = Color of the area
SEM_CST_BTN_PROPERTIES = Properties
SEM_CST_BTN_PROPERTIES_TIP = Properties of the selected objects
SEM_CST_ENTRY_CONSTRAIN_INTERCEPT_TIP = Constrain the intercept
SEM_CST_ENTRY_CONSTRAIN_PARAMETER_TIP = Constrain the parameter
SEM_CST_ENTRY_CONSTRAIN_MEAN_TIP = Constrain the mean
SEM_CST_ENTRY_CONSTRAIN_VARIANCE_TIP = Constrain the variance
SEM_CST_LBL_ERROR = Error:
SEM_CST_BTN_ROTATE_LEFT_TIP = Rotate the error to the left
SEM_CST_BTN_ROTATE_RIGHT_TIP = Rotate the error to the right
# The SEM Builder's bars and details pane.
SEM_EDIT_COPY_DIAGRAM = Copy the diagram
SEM_EDIT_CLONE_MODEL = Clone the diagram into a new window
SEM_EDIT_DESELECT = Deselect
SEM_VIEW_ZOOM_FIT = Zoom to fit
SEM_VIEW_ADJUST_WORKSPACE = Adjust the canvas size
SEM_TB_ZOOM = Zoom
SEM_ESTIMATION_ESTIMATE = Estimate
SEM_ESTIMATE_GROUP = Group:
SEM_ESTIMATE_GROUP_TIP = The group whose estimates the diagram shows
SEM_LBL_DETAILS = Details

# Graph editor: the tool buttons and the recorder's buttons.
TB_GRAPH_SELECT = Pointer
TB_GRAPH_ADD_TEXT = Add Text
TB_GRAPH_ADD_LINE = Add Line
TB_GRAPH_ADD_MARKER = Add Marker
TB_GRAPH_GRID_EDIT = Grid Edit
TB_EDIT_RENAME_GRAPH = Rename Graph
TB_GRAPH_START_RECORDING = Start Recording
TB_GRAPH_END_RECORDING = End Recording
TB_GRAPH_PAUSE_RECORDING = Pause Recording
TB_GRAPH_UNPAUSE_RECORDING = Resume Recording
TB_GRAPH_PLAY_RECORDING = Play Recording

# The SEM Builder's status bar.
STATUS_BUSY = Busy
SEM_STATUS_ESTIMATES_HIDDEN = Estimates hidden
SEM_STATUS_ESTIMATES_SHOWING = Estimates shown
SEM_STATUS_ESTIMATES_STALE = Estimates out of date

# Graph frame.
LBL_WINDOW_OBJECT_BROWSER = Object Browser
# Graph editor: the Object properties bar.
GRAPH_CST_LBL_COLOR = Color:
GRAPH_CST_LBL_WIDTH = Width:
GRAPH_CST_LBL_PATTERN = Pattern:
GRAPH_CST_LBL_SIZE = Size:
GRAPH_CST_LBL_SYMBOL = Symbol:
GRAPH_CST_LBL_INTENSITY = Intensity:
GRAPH_CST_LBL_OUTLINE_WIDTH = Outline width:
GRAPH_CST_LBL_OUTLINE_COLOR = Outline color:
GRAPH_CST_LBL_POSITION = Position:
GRAPH_CST_LBL_MARGIN = Margin:
GRAPH_CST_LBL_ARROWHEAD = Arrowhead:
GRAPH_CST_LBL_ARROW_SIZE = Arrow size:
GRAPH_CST_LBL_LABEL_SIZE = Label size:
GRAPH_CST_LBL_LABEL_ANGLE = Label angle:
GRAPH_CST_LBL_COLOR_RULE = Color rule:
GRAPH_CST_LBL_COLOR_START = Start color:
GRAPH_CST_LBL_COLOR_END = End color:
GRAPH_CST_LBL_COLOR_LINES = Color lines:
GRAPH_CST_LBL_EXPLODE = Explode:
GRAPH_CST_LBL_PLOTTYPE = Plot type:
GRAPH_CST_LBL_TYPE = Type:
GRAPH_CST_LBL_ORIENTATION = Orientation:
GRAPH_CST_LBL_TITLE = Title:
GRAPH_CST_LBL_TEXT = Text:
GRAPH_CST_LBL_SCALE = Scale:
GRAPH_CST_LBL_ASPECT_RATIO = Aspect ratio:
GRAPH_CST_LBL_COLUMNS = Columns:
GRAPH_CST_LBL_VALUE = Value:
GRAPH_CST_LBL_NOTHING_SELECTED = Nothing selected
GRAPH_CST_BTN_MORE = More...
GRAPH_CST_BTN_ROTATE = Rotate
GRAPH_CST_BTN_ROTATE_TIP = Swap the categorical and the value axis
GRAPH_CST_BTN_SORT = Sort
GRAPH_CST_BTN_SORT_TIP = Sort the categories by their values
GRAPH_CST_BTN_AXIS_RULE = Axis rule
GRAPH_CST_BTN_AXIS_RULE_TIP = Axis rule\nSet how the axis ticks are spaced
GRAPH_CST_CHK_SHOW_GRID = Grid
GRAPH_CST_BTN_EXPAND_CELL = Expand cell
GRAPH_CST_BTN_CONTRACT_CELL = Contract cell
