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
POPUP_EDITVARIABLEPROPERTIES = &Edit Variable Properties
POPUP_MANAGE_NOTES_FOR_VAR = Manage &Notes for Variable...
POPUP_MANAGE_NOTES_FOR_DATA = Manage Notes for &Dataset...
POPUP_PRINT = &Print...
POPUP_SHOW_VARIABLES_DATASET_ORDER = Show Variables in &Dataset Order
