# Menu captions of the desktop program (kind "menu"), by key. One
# "KEY = text" a line; "&" marks the item's access key.

# The Command window's context menu.
EDIT_UNDO = &Undo
EDIT_CUT = Cu&t
EDIT_COPY = &Copy
EDIT_PASTE = &Paste
EDIT_DELETE = &Delete
EDIT_SELECT_ALL = Select &All
POPUP_FONT = &Font...

# The window-preference submenus.
EDIT_PREFERENCES_LOAD_WIDESCREEN = &Widescreen Layout (default)
EDIT_PREFERENCES_LOAD_COMBINED = &Combined Layout
EDIT_PREFERENCES_LOAD_COMPACT = C&ompact Layout
EDIT_PREFERENCES_LOAD_1080P = &Presentation (1080p)
EDIT_PREFERENCES_LOAD_1024 = Presentation (&1024x768)
EDIT_PREFERENCES_LOAD_1024LG = Presentation (1024x768, &large text)
EDIT_PREFERENCES_LOAD_800 = Presentation (&800x600)
EDIT_PREFERENCES_SAVE_NEW_PREF = &New Preferences Set...
ITEM_NONE = (none)

# The Review and Variables panes.
POPUP_CLEAR_ALL = C&lear All
POPUP_DO_SELECTED = &Do Selected
POPUP_SEND_SELECTED_TO_DOEDIT = Send Selected to Do-file &Editor
POPUP_SAVE_ALL_TO = Save &All...
POPUP_SAVE_SELECTED_TO = Save &Selected...
POPUP_MATCHING_OPTIONS = Matching options
POPUP_CONTAINS = &Contains
POPUP_STARTS_WITH = &Starts with
POPUP_ENDS_WITH = &Ends with
POPUP_WHOLE_WORDS = &Whole words
POPUP_MATCH_CASE = Match c&ase
POPUP_MATCH_ALL = Match a&ll words
POPUP_RESTORE_COLUMN_DEFAULT = &Restore Column Defaults
POPUP_COLUMNS = C&olumns
POPUP_ONECLICK_PASTE = &One-click paste
POPUP_LABEL = &Label
POPUP_TYPE = &Type
POPUP_FORMAT = &Format
POPUP_VALUE_LABEL = &Value label
POPUP_COMPACT_VARLIST = Compact variable &lists
POPUP_KEEP_ONLY_SELECTED_VARS = &Keep Only Selected Variables
POPUP_DROP_SELECTED_VARS = &Drop Selected Variables
POPUP_COPY_VARLIST = &Copy Varlist
POPUP_SELECT_ALL = Select &All
POPOP_SEND_VARLIST_TO_COMMAND_WINDOW = &Send Varlist to Command Window

# The main menu bar.
FILE = &File
EDIT = &Edit
DATA = &Data
GRAPHICS = &Graphics
STATISTICS = &Statistics
USER = &User
WINDOW = &Window
HELP = &Help
FILE_OPEN = &Open...
FILE_SAVE = &Save
FILE_SAVEAS = Save &As...
FILE_VIEW = &View...
FILE_DO = &Do...
FILE_FILENAME = &Filename...
FILE_CWD = Change &Working Directory...
FILE_LOG = &Log
FILE_LOG_BEGIN = &Begin...
FILE_LOG_CLOSE = &Close
FILE_LOG_SUSPEND = &Suspend
FILE_LOG_RESUME = &Resume
FILE_LOG_VIEW = &View...
FILE_LOG_TRANSLATE = &Translate...
FILE_IMPORT = &Import
FILE_EXPORT = &Export
FILE_PRINT_M = &Print
FILE_EXAMPLE_DATA = Example Datasets...
FILE_RECENT_FILES = Recent &Files
FILE_EXIT = E&xit
EDIT_COPY_TABLE = Copy &Table
EDIT_COPY_HTML = Copy as &HTML
EDIT_COPY_PICTURE = Copy as P&icture
EDIT_CLEAR_RESULTS_WINDOW = C&lear Results
EDIT_FIND = &Find...
EDIT_FIND_NEXT = Find &Next
EDIT_TABLE_COPY_OPTIONS = Table Copy &Options...
EDIT_PREFERENCES_M = P&references
EDIT_PREFERENCES_GENERAL = &General Preferences...
EDIT_PREFERENCES_GRAPH = Gr&aph Preferences...
EDIT_UI_LANGUAGE = &User-interface Language...
EDIT_PREFERENCES_LOAD_PREF = &Load Preference Set
EDIT_PREFERENCES_SAVE_PREF = &Save Preference Set
EDIT_PREFERENCES_DELETE_PREF = &Delete Preference Set
EDIT_PREFERENCES_RESET_FILE_ASSOC = &Reset File Associations
WINDOW_COMMAND = &Command
WINDOW_RESULTS = R&esults
WINDOW_REVIEW = &Review
WINDOW_VARIABLES = &Variables
WINDOW_PROPERTIES = &Properties
WINDOW_GRAPH = &Graph
WINDOW_VIEWER = V&iewer
WINDOW_DATA_EDITOR = &Data Editor
WINDOW_DOFILE_EDITOR = D&o-file Editor
WINDOW_VARIABLES_MANAGER = Variables &Manager
HELP_PDF_DOC = &PDF Documentation
HELP_ADVICE = &Advice
HELP_CONTENTS = &Contents
HELP_SEARCH = &Search...
HELP_SEARCH_COMMAND = Korva &Command...
HELP_ANNOUNCEMENTS = &Announcements
HELP_NEWS = &News
HELP_RESOURCES = &Resources
HELP_QJ_USER = &Journal and User-written Programs
HELP_WHATSNEW = &What's New
HELP_UPDATE_CHECK = Check for &Updates
HELP_ABOUT = A&bout Korva

# The Data Editor's menu bar.
VIEW = &View
TOOLS = &Tools
FILE_NEW = &New
FILE_PRINT = &Print...
FILE_PRINT_PREVIEW = Print Pre&view
FILE_RECENT_DATA = Recent &Datasets
EDIT_PASTE_SPECIAL = Paste &Special...
EDIT_PREFERENCES = P&references...
VIEW_VARIABLES = &Variables
VIEW_PROPERTIES = &Properties
VIEW_SNAPSHOTS = &Snapshots
TOOLS_CHANGE_EDIT_MODE_EDIT = &Edit Mode
TOOLS_VARIABLES_MANAGER = &Variables Manager
TOOLS_GENERATE_INSERT = &Insert Variable
TOOLS_GENERATE_ADD = &Add Variable
TOOLS_REPLACE = &Replace...
TOOLS_INSOBS_INSERT = I&nsert Observations
TOOLS_INSOBS_ADD = A&dd Observations
TOOLS_SORT = &Sort...
TOOLS_VALUE_LABELS_M = Value &Labels
TOOLS_MANAGE_VALUELABELS = &Manage Value Labels...
TOOLS_HIDE_VALUELABELS = &Hide All Value Labels
TOOLS_KEEPSELECTED = &Keep Only Selected Variables
TOOLS_DROPSELECTED = &Drop Selected Variables
TOOLS_DESTRING = Convert Strings to &Numbers...
TOOLS_TOSTRING = Convert Numbers to S&trings...
TOOLS_ENCODE = Encode Strings to &Labeled Numbers...
TOOLS_DECODE = Decode &Labeled Numbers to Strings...
TOOLS_FILTER_OBSERVATIONS = &Filter Observations...
TOOLS_HIDE_SELECTED_VARS = &Hide Selected Variables
TOOLS_SHOW_ONLY_SELECTED_VARS = Show &Only Selected Variables
TOOLS_UNFILTER_DATA = &Unfilter Data
POPUP_EDITVARIABLEPROPERTIES = &Edit Variable Properties
POPUP_MANAGE_NOTES_FOR_VAR = Manage &Notes for Variable...
POPUP_MANAGE_NOTES_FOR_DATA = Manage Notes for &Dataset...
POPUP_PRINT = &Print...
POPUP_SHOW_VARIABLES_DATASET_ORDER = Show Variables in &Dataset Order
# The Results and Viewer windows: context menus, the Viewer's menu bar, its
# list buttons and the search scope.
EDIT_CLEAR_RESULTS = C&lear Results
VIEWER_HISTORY = Hi&story
FILE_NEW_WINDOW = New &Window
FILE_NEW_TAB = New &Tab
FILE_CLOSE = &Close
WINDOW_VIEWER_CLOSE_ALL = Close &All Viewers
VIEWER_HISTORY_BACK = &Back
VIEWER_HISTORY_FORWARD = &Forward
VIEWER_HISTORY_RELOAD = &Refresh
HELP_ZT_USER = Korva on the &Web
POPUP_OPEN_LINK_IN_NEW_WIN = Open Link in New &Window
POPUP_OPEN_LINK_IN_NEW_TAB = Open Link in New &Tab
POPUP_OPEN_NEW_TAB = Open New Tab
POPUP_DIALOG = Dialog
POPUP_ALSO_SEE = Also See
POPUP_JUMP_TO = Jump To
POPUP_SEARCH_ALL = Search &All
POPUP_SEARCH_DOCS_FAQS = Search &Documentation and FAQs
POPUP_SEARCH_NET = Search &Net Resources

# The project manager of the do-file editor
POPUP_FILTER = &Filter
POPUP_SEARCH = &Search
PROJECT_OPEN_IN_DOEDIT = Open in Do-file &Editor
PROJECT_EXECUTE_DO = E&xecute (do)
PROJECT_ADD_NEW_GROUP = Add New &Group
PROJECT_ADD_NEW_GROUP_FROM_SELECTION = New Group from &Selection
PROJECT_ADD_EXISTING_FILES = Add E&xisting Files...
PROJECT_ADD_DIRECTORY = Add &Directory...
PROJECT_ADD_NEW_FILE = Add &New File...
PROJECT_REMOVE_FROM_PROJECT = &Remove from Project
PROJECT_RELINK = Re&link...
PROJECT_OPEN_CONTAINING_FOLDER = Open &Containing Folder
FILE_CLOSE_PROJECT = &Close Project
FILE_SAVE_PROJECT = Sa&ve Project
PROJECT_ADD_NEW_FILE_TO_FMT = Add &New File to {0}...
PROJECT_ADD_NEW_GROUP_TO_FMT = Add New &Group to {0}
PROJECT_ADD_EXISTING_FILES_TO_FMT = Add E&xisting Files to {0}...
PROJECT_ADD_DIRECTORY_TO_FMT = Add &Directory to {0}...
# The Data Editor's Variables pane.
POPUP_MOVE_CURSOR_TO_VARIABLE = &Move Cursor to Variable
POPUP_SHOW_SELECTED_VARS = S&how Selected Variables
POPUP_SHOW_ALL_VARS = Show &All Variables
POPUP_RESET_DATASET_ORDER = &Reset Dataset Order
POPUP_APPLY_MODIFIED_DATASET_ORDER = A&pply Modified Dataset Order
# The Data Editor grid's value-label submenus and find options.
TOOLS_ASSIGN_VALUE_FROM_VALUE_LABEL = Assign &Value from Value Label
TOOLS_ASSIGN_VALUE_FROM_VALUE_LABEL_FMT = Assign &Value from Value Label {0}
TOOLS_ATTACH_VALUE_LABEL_TO_VARIABLE = &Attach Value Label to Variable
TOOLS_ATTACH_VALUE_LABEL_TO_VARIABLE_FMT = &Attach Value Label to Variable {0}
ITEM_NONE_BRACKETED = <none>
TOOLS_ERROR_TOO_MANY_VALUES = too many values to list
POPUP_MATCHES = &Matches Whole Cell
POPUP_IGNORE_DIACRITIC_MARKS = &Ignore Diacritic Marks
# Do-file editor view.
EDIT_REDO = &Redo
TOOLS_EXECUTE_SEL_INCLUDE = Execute selection (&include)
TOOLS_EXECUTE_INCLUDE = Execute (&include)
<<<<<<< HEAD
# The Graph Preferences dialog's note on schemes.
GRAPHICS_GRAPH_DISPLAY_SCHEME_DB = Scheme of graph display
=======

# Graph windows
FILE_START_GRAPH_EDITOR = Start &Graph Editor
>>>>>>> h137a
