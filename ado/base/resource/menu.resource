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

# The Results and Viewer windows: context menus, the Viewer's menu bar, its
# list buttons and the search scope.
EDIT_COPY_TABLE = Copy &Table
EDIT_COPY_HTML = Copy as &HTML
EDIT_COPY_PICTURE = Copy as P&icture
EDIT_CLEAR_RESULTS = C&lear Results
EDIT_PREFERENCES = P&references...
EDIT_FIND = &Find...
EDIT_FIND_NEXT = Find &Next
FILE_PRINT = &Print...
FILE = &File
EDIT = &Edit
VIEWER_HISTORY = Hi&story
HELP = &Help
FILE_NEW_WINDOW = New &Window
FILE_NEW_TAB = New &Tab
FILE_OPEN = &Open...
FILE_CLOSE = &Close
WINDOW_VIEWER_CLOSE_ALL = Close &All Viewers
FILE_EXIT = E&xit
VIEWER_HISTORY_BACK = &Back
VIEWER_HISTORY_FORWARD = &Forward
VIEWER_HISTORY_RELOAD = &Refresh
HELP_ADVICE = &Advice
HELP_CONTENTS = &Contents
HELP_SEARCH = &Search...
HELP_SEARCH_COMMAND = Help for a Co&mmand...
HELP_NEWS = &News
HELP_WHATSNEW = &What's New
HELP_RESOURCES = &Resources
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
