# Interface texts of the desktop program and of dialogs (kind "ui_ex"), by
# key. One "KEY = text" a line (the "=" may be left out); "\n" is a line feed.

# Buttons, questions and file-dialog entries of the desktop program.
BTN_OK = OK
BTN_CANCEL = Cancel
BTN_YES = Yes
BTN_NO = No
BTN_SAVE = Save
BTN_DONT_SAVE = Don't Save
CHK_DO_NOT_SHOW_THIS_MESSAGE_AGAIN = Do not show this message again
MSGBOX_DATA_HAVE_CHANGED_CONFIRM_LOSE_DATA_1 = The data in memory have changed.
MSGBOX_DATA_HAVE_CHANGED_CONFIRM_LOSE_DATA_2 = Do you want to continue and lose the changes?
MSGBOX_DATA_IN_MEMORY_CONFIRM_REPLACE_1 = There are data in memory.
MSGBOX_DATA_IN_MEMORY_CONFIRM_REPLACE_2 = Do you want to replace them?
MSGBOX_DATA_HAVE_CHANGED_CONFIRM_EXIT_1 = Do you want to save the changes you made to the data?
MSGBOX_DATA_HAVE_CHANGED_CONFIRM_EXIT_2 = Your changes will be lost if you do not save them.
ALERT_BUSY_EXIT_CONFIRM = Korva is busy running a command. Stop it and exit?
ALERT_CLOSE_GRAPH_EDITOR_BEFORE_EXIT = Close the Graph Editor before exiting Korva.
SAVE_MSGBOX_OVERWRITE_EXISTING_FILE_MSGFMT = Do you want to replace the file {0}?
GRAPH_MSGBOX_COULD_NOT_SAVE_GRAPH_MSGFMT = The graph could not be saved to {0}.
GRAPH_MSGBOX_COULD_NOT_SAVE_EMF_MSGFMT.WIN = Enhanced metafiles cannot be written on this system: {0}
GRAPH_MSGBOX_COULD_NOT_SAVE_WMF_MSGFMT.WIN = Windows metafiles cannot be written on this system: {0}
DLG_TITLE_OPEN = Open
DLG_TITLE_SAVE = Save As
FILE_TYPE_DTA_FILES = Korva Dataset
FILE_TYPE_DO_FILES = Do-files
FILE_TYPE_ALL_FILES = All Files
FILE_TYPE_DTA = Korva Dataset
FILE_TYPE_DTA_13 = Korva 13 Dataset
FILE_TYPE_DTA_12 = Korva 12 Dataset
FILE_TYPE_KRSEM = SEM Diagram
FILE_TYPE_GPH = Korva Graph
FILE_TYPE_GPH_ASIS = Korva Graph (as-is)
FILE_TYPE_EMF = Enhanced Metafile
FILE_TYPE_WINDOWS_METAFILE = Windows Metafile
FILE_TYPE_PNG = Portable Network Graphics
FILE_TYPE_TIFF = Tagged Image File Format
FILE_TYPE_PS = PostScript
FILE_TYPE_EPS_TIFF_PREVIEW = Encapsulated PostScript (TIFF Preview)
FILE_TYPE_EPS = Encapsulated PostScript
FILE_TYPE_PDF = Portable Document Format
FILE_TYPE_SVG = Scalable Vector Graphics

# Dialogs: a dialog that failed to open.
PDIALOG_MSGBOX_UNABLE_TO_OPEN_DIALOG_FMT The dialog {0} could not be opened.
MSGBOX_ERROR_FMT The request failed with return code {0}.

# Opening dialogs and the number of dialogs in memory.
PDIALOG_MSGBOX_REQUIRES_PERFORMED_ESTIMATION = This dialog needs the results of an estimation command; fit a model first.
PDIALOG_MSGBOX_REQUIRES_PERFORMED_SEM_ESTIMATION = This dialog needs results from sem; fit a model with sem first.
PDIALOG_MSGBOX_REQUIRES_PERFORMED_GEN_SEM_ESTIMATION = This dialog needs results from gsem; fit a model with gsem first.
PDIALOG_MSGBOX_TOO_MANY_DIALOGS_1 = Too many dialogs are open.
PDIALOG_MSGBOX_TOO_MANY_DIALOGS_2 = Close a dialog, or raise the limit with set maxdb, and try again.
PDIALOG_MSGBOX_INSUFFICIENT_RESOURCES = The dialog window could not be made; close some windows and try again.

# Reading dialog definitions, the Submit button and the busy box.
PDIALOG_MSGBOX_INVALID_OS_FMT = The dialog definition names the operating system {0}, which is none of UNIX, WINDOWS and MACINTOSH.
PDIALOG_MSGBOX_DIALOG_NOT_FOR_OS = This dialog is not written for this operating system.
PDIALOG_MSGBOX_KORVA_BUSY_1 = Korva is busy.
PDIALOG_MSGBOX_KORVA_BUSY_2 = A dialog cannot be opened while a command is running; try again when it has finished.
BTN_SUBMIT = Submit

# Named sets of window preferences.
PREFS_SAVE_TITLE = Save Preferences
PREFS_SAVE_LBL_NAME = Preferences name:
PREFS_SAVE_MSGBOX_NAME_USED.WIN = A preferences set of that name exists already; it will be replaced.
PREFS_SAVE_MSGBOX_NAME_RESERVED.WIN = That name is reserved for the built-in layouts; choose another name.
PREFS_SAVE_MSGBOX_DELETE_SET_MSGFMT = Delete the preferences set {0}?

# The Review and Variables panes.
BTN_CHANGE = Change
FILE_TYPE_DO = Do-files
MSGBOX_UNABLE_TO_WRITE_FILE_FMT = The file {0} could not be written; the old file is kept.
VARIABLES_MSGBOX_CONFIRM_KEEP_VAR_MSGFMT = Keep only the variable {0}?
VARIABLES_MSGBOX_CONFIRM_KEEP_VARS_MSGFMT = Keep only the {0} selected variables?
VARIABLES_MSGBOX_OTHER_VARS_DROPPED = All other variables will be dropped.
VARIABLES_MSGBOX_CONFIRM_DROP_VAR_MSGFMT = Drop the variable {0}?
VARIABLES_MSGBOX_CONFIRM_DROP_VARS_MSGFMT = Drop the {0} selected variables?
VARIABLES_MSGBOX_CONFIRM_CHANGE_ORDER_1 = Change the order of the variables in the dataset?
VARIABLES_MSGBOX_CONFIRM_CHANGE_ORDER_2 = The dataset's variables will be put in the order the list shows.

# The table copy of the text windows.
TABLE_COPY_TITLE = Copy Table
TABLE_COPY_LBL_VERTICAL_BARS = Vertical bars
TABLE_COPY_RAD_REMOVE_ALL = Remove all vertical bars
TABLE_COPY_RAD_REMOVE_NONE = Keep all vertical bars
TABLE_COPY_RAD_SMART_REMOVE = Remove vertical bars between blanks

# Running a dialog's command: the busy interpreter, confirmations, required
# fields, a child dialog that needs attention, Reset while busy, the clipboard.
PDIALOG_MSGBOX_KORVA_BUSY_CANNOT_PERFORM = Korva is busy and cannot run the command now.
PDIALOG_MSGBOX_WAIT_UNTIL_KORVA_NOT_BUSY = Wait until the running command has finished, then try again.
MSGBOX_FILE_ALREADY_EXISTS_CONFIRM_REPLACE_FMT = The file {0} already exists. Do you want to replace it?
PDIALOG_MSGBOX_TAB_CONTROL_MUST_BE_FILLED_IN_FMT = On the tab {0}, {1} must be filled in.
PDIALOG_MSGBOX_CONTROL_MUST_BE_FILLED_IN_FMT = {0} must be filled in.
PDIALOG_MSGBOX_TAB_FIELD_NOT_FILLED_IN_FMT = A required field on the tab {0} is not filled in.
PDIALOG_MSGBOX_FIELD_NOT_FILLED_IN = A required field is not filled in.
PDIALOG_MSGBOX_DIALOG_REQUIRES_ATTENTION_FMT_1 = The dialog {0} needs your attention.
PDIALOG_MSGBOX_DIALOG_REQUIRES_ATTENTION_2 = Close it before you close this dialog.
PDIALOG_MSGBOX_DIALOG_REQUIRES_ATTENTION_FMT_2 = Press {0} or Cancel in it before you close this dialog.
PDIALOG_MSGBOX_CANNOT_RESET_WHILE_BUSY_1 = The dialog cannot be reset while Korva is busy.
PDIALOG_MSGBOX_CANNOT_RESET_WHILE_BUSY_2 = Wait until the running command has finished, then try again.
ALERT_CLIPBOARD_WONT_ACCEPT_DATA = The clipboard would not accept the command.

# Printing of the text windows: Output Settings, Printer Preferences and
# the progress box.
PRINT_SETTINGS_TITLE.WIN = Output Settings
PRINT_LBL_HEADER = Header:
PRINT_LBL_NAME = Name:
PRINT_LBL_PROJECT = Project:
PRINT_CHK_PRINT_LINE_NUMBERS = Print line numbers
PRINT_CHK_PRINT_HEADER = Print header
PRINT_CHK_PRINT_LOGO = Print logo
PRINT_BTN_PREFS.WIN = Prefs...
PRINT_LBL_PRINTING.WIN = Printing
PRINT_LBL_PRINTING_IN_PROGRESS.WIN = Printing in progress...
PRINT_LBL_SENDING.WIN = Sending to the printer...
PRINT_LBL_CANCEL_HINT.WIN = Press Cancel to stop printing.
PREFS_PRINTER_TITLE = Printer Preferences
PREFS_LBL_MARGINS = Margins (inches)
PREFS_LBL_MARGINS_LEFT = Left:
PREFS_LBL_MARGINS_RIGHT = Right:
PREFS_LBL_MARGINS_TOP = Top:
PREFS_LBL_MARGINS_BOTTOM = Bottom:
PREFS_LBL_COLOR_SCHEME = Color scheme:
BTN_FONT = Font...
PREFS_LBL_RESULTS.WIN = Results
PREFS_LBL_STANDARD.WIN = Standard text
PREFS_LBL_ERROR.WIN = Errors
PREFS_LBL_INPUT.WIN = Input
PREFS_LBL_LINK.WIN = Links
PREFS_LBL_HILITE.WIN = Highlighted text
PREFS_CHK_BOLD = Bold
PREFS_CHK_UNDERLINE = Underline
# General Preferences.
BTN_APPLY = Apply
PREFS_LIST_ITEM_RESULTS = Results
PREFS_LIST_ITEM_VIEWER = Viewer
PREFS_LIST_ITEM_DATAEDITOR = Data Editor
PREFS_LIST_ITEM_INTERNET = Internet
PREFS_LBL_COLORS.WIN = Colors
PREFS_LBL_BEHAVIOR.WIN = Behavior
PREFS_LBL_LINE_GAP.WIN = Line gap
PREFS_LBL_BACKGROUND.WIN = Background
PREFS_LBL_SCROLLBACK_BUFFER_SIZE.WIN = Scrollback buffer size in kilobytes (takes effect after restart)
PREFS_CHK_OPEN_IN_TABS = Open new Viewers in tabs instead of windows
PREFS_EDIT_LBL_STRINGS = Strings
PREFS_EDIT_LBL_VALUE_LABELS = Labels
PREFS_EDIT_CHK_INCLUDE_VARNAMES = Include variable names on copy to clipboard
PREFS_EDIT_CHK_COPY_VALUE_LABELS = Copy value labels instead of numbers
PREFS_EDIT_CHK_PROMPT_BEFORE_APPLY = Prompt before applying cell changes on mouse navigation
PREFS_EDIT_CHK_PROMPT_PASTE_FILTERED = Prompt before pasting when observations are filtered
PREFS_EDIT_CHK_PROMPT_LEAVING_BROWSE = Prompt when leaving browse mode
PREFS_EDIT_CHK_PRINT_COLOR = Use color when printing
PREFS_NET_CHK_CONNECT_PROXY_SERVER = Connect through a proxy server
PREFS_NET_LBL_HTTP_SERVER = HTTP Proxy Host:
PREFS_NET_LBL_PORT = Port:
PREFS_NET_CHK_USE_AUTH = Use HTTP Proxy Authorization
PREFS_NET_LBL_USERNAME = Username:
PREFS_NET_LBL_PASSWORD = Password:
PREFS_NET_CHK_ENABLE_AUTO_UPDATE_CHECK = Enable automatic update checking
PREFS_NET_CHK_PROMPT_UPDATE_CHECK = Always prompt before checking for updates
PREFS_NET_LBL_CHECK_INTERVAL.WIN = Automatic check interval (days)
EXIT_MSGBOX_PLEASE_EXIT_KORVA_BEFORE_WIN.WIN = Please exit Korva before you log off or shut down.
MSGBOX_CONFIRM_SAVE_CHANGES_FMT = Do you want to save the changes you made to {0}?

# The Variables Manager.
BTN_DONT_APPLY = Don't Apply
VARIABLES_MSGBOX_INVALID_VARNAME = The new variable name is not valid.
VARIABLES_MSGBOX_VARNAME_RESERVED_WORD_MSGFMT = {0} is a reserved word.
VARIABLES_MSGBOX_VARNAME_EXISTS = A variable of that name exists already.
VARIABLES_MSGBOX_INVALID_STRING_TYPE = A string variable takes the storage types str, str1 to str2045 and strL.
VARIABLES_MSGBOX_INVALID_NUMERIC_TYPE = A numeric variable takes the storage types byte, int, long, float and double.
VARIABLES_MSGBOX_VARS_MUST_BE_NUMERIC_OR_STRING = The variables must be all numeric or all string.
VARIABLES_MSGBOX_INVALID_FORMAT_SPEC = The display format is not valid.
VARIABLES_MSGBOX_STRING_FORMAT_REQ = String variables need a string display format.
VARIABLES_MSGBOX_NUMERIC_FORMAT_REQ = Numeric variables need a numeric or date display format.
VARIABLES_MSGBOX_INVALID_LABEL_NAME = The value-label name is not valid.
VARIABLES_MSGBOX_INVALID_LABEL_NAME_RESERVED_MSGFMT = {0} is a reserved word and cannot name a value label.
VARMANAGER_MSGBOX_ONE_OR_MORE_VARS_MODIFIED = One or more variables have changes that were not applied.
VARMANAGER_MSGBOX_CONFIRM_APPLY_CHANGES = Do you want to apply them?
VARMANAGER_MSGBOX_APPLY_CHANGE_BEFORE_CHANGING_SELECTION = Apply them before the selection changes?
# The notes dialog (its Add, Delete and Close buttons share BTN_ADD,
# BTN_DELETE and BTN_CLOSE).
BTN_ADD = Add
BTN_DELETE = Delete
BTN_CLOSE = Close
NOTES_TITLE_NOTES_FOR_DATA = Notes for the dataset
NOTES_TITLE_NOTES_FOR_FMT = Notes for {0}
NOTES_COL_NOTES = Notes
NOTES_BTN_RENUMBER = Renumber
NOTES_LBL_ENTER_TS = Enter the note's text and press Submit. The word TS in a note becomes the date and time it was written.
NOTES_LBL_ENTER_NEW_NOTE = <enter a new note>
NOTES_MSGBOX_CONFIRM_DROP_NOTE_MSGFMT = Drop note {0}?
NOTES_MSGBOX_CONFIRM_DROP_NOTES_MSGFMT = Drop the {0} selected notes?
# The format builders.
FORMAT_TITLE = Create Format
FORMAT_LBL_TYPE_OF_DATA = Type of data:
FORMAT_LBL_SAMPLES = Samples:
FORMAT_LBL_NUMERIC_TYPE = Numeric type
FORMAT_RAD_GENERAL_NUM = General numeric
FORMAT_RAD_FIXED_NUM = Fixed numeric
FORMAT_RAD_EXPONENTIAL_NUM = Exponential
FORMAT_LBL_FORMAT_PROPERTIES = Format properties
FORMAT_LBL_JUSTIFICATION = Justification:
FORMAT_JUSTIFICATION_LEFT = Left
FORMAT_JUSTIFICATION_RIGHT = Right
FORMAT_LBL_CALENDAR = Calendar:
FORMAT_LBL_TOTAL_DIGITS = Total digits:
FORMAT_LBL_DIGITS_RT_OF_DECIMAL = Digits right of decimal:
FORMAT_CHK_ACCOUNT_LEAPSEC = Account for leap seconds
FORMAT_CHK_USE_EUROPEAN_COMMAS = Use European commas/decimals
FORMAT_CHK_USE_COMMAS_OUTPUT = Use commas in numeric output
FORMAT_CHK_PAD_W_ZEROS = Pad with leading zeros
FORMAT_CHK_CUSTOMIZE_FORMAT = Customize format
FORMAT_TYPELIST_NUMERIC = Numeric
FORMAT_TYPELIST_CLOCK = Date and time
FORMAT_TYPELIST_DAILY = Daily
FORMAT_TYPELIST_WEEKLY = Weekly
FORMAT_TYPELIST_MONTHLY = Monthly
FORMAT_TYPELIST_QUARTERLY = Quarterly
FORMAT_TYPELIST_BIANNUAL = Half-yearly
FORMAT_TYPELIST_ANNUAL = Yearly
FORMAT_TYPELIST_BUSINESS_DATE = Business date
STRING_FORMAT_LBL_FORMAT_PROPERTIES = Format properties
STRING_FORMAT_LBL_JUSTIFICATION = Justification:
STRING_FORMAT_LBL_TOTAL_CHARACTERS = Total characters:
STRING_FORMAT_CHK_CUSTOMIZE_FORMAT = Customize format
# The Viewer: its lookup dialogs, their file types and its message boxes.
BTN_BROWSE = Browse...
FILE_TYPE_KMCL = KMCL Logs
FILE_TYPE_LOG = Text Logs
FILE_TYPE_ADO_FILES = Ado-files
FILE_TYPE_TXT_FILES = Text Files
FILE_TYPE_KRHLP = Help Files
KEYWORD_SRCH_TITLE = Keyword Search
KEYWORD_SRCH_LBL_KEYWORDS = Keywords:
KEYWORD_SRCH_RAD_SEARCH_ALL = Search all
KEYWORD_SRCH_RAD_SEARCH_DOCS = Search documentation and FAQs
KEYWORD_SRCH_RAD_SEARCH_NET = Search net resources
LOOKUP_TITLE_KORVA_COMMAND = Help for a Command
LOOKUP_LBL_COMMAND = Command:
LOOKUP_TITLE_SEARCH_INSTALLED_PROGRAMS = Search Installed Programs
LOOKUP_LBL_SEARCH_FOR = Search for:
LOOKUP_TITLE_CHOOSE_DOWNLOAD_SITE = Choose a Download Site
LOOKUP_TITLE_CHOOSE_OFFICIAL_UPDATE_SITE = Choose the Official Update Site
LOOKUP_LBL_SITE_URL_OR_FOLDER = Site (URL or folder):
LOOKUP_TITLE_CHOOSE_FILE_TO_VIEW = Choose a File to View
LOOKUP_LBL_FILE_OR_URL = File or URL:
VIEWER_MSGBOX_KORVA_BUSY_1 = Korva is busy.
VIEWER_MSGBOX_KORVA_BUSY_2 = Wait until the command has finished, or press Break, and try again.
VIEWER_MSGBOX_KORVA_BUSY_EDITING_GRAPH = Korva is busy editing a graph. Close the Graph Editor and try again.
VIEWER_MSGBOX_CONFIRM_UNINSTALL_PACKAGE = Do you want to uninstall this package?
VIEWER_MSGBOX_CONFIRM_EXECUTE_COMMAND_FMT_1 = Run the command {0}?
VIEWER_MSGBOX_CONFIRM_EXECUTE_COMMAND_FMT_2 = Press {0} to run it, or {1} to leave it.
VIEWER_MSGBOX_NO_ENTRIES_FOUND_FMT = No entries were found for {0}.
# The value-label manager, the set editor and the single value editor.
BTN_NEW = New
BTN_MODIFY = Modify
LBL_NOT_DEFINED = <not defined>
LABEL_MANAGE_VALUE_LABELS_TITLE = Manage Value Labels
LABEL_BTN_CREATE_LABEL = Create Label
LABEL_BTN_EDIT_LABEL = Edit Label
LABEL_BTN_DROP_LABEL = Drop Label
LABEL_BTN_ADD_VALUE = Add Value
LABEL_BTN_EDIT_VALUE = Edit Value
LABEL_BTN_REMOVE_VALUE = Remove Value
LABEL_HEADER_VALUE_LABELS = Value labels
LABEL_HEADER_VALUE = Value
LABEL_HEADER_LABEL = Label
LABEL_LBL_LABEL_NAME = Label name:
LABEL_LBL_LABEL_NAME_HINT = <enter a label name>
LABEL_LBL_VALUE = Value:
LABEL_LBL_LABEL = Label:
LABEL_LBL_NOTE_CHANGES_NOT_APPLIED_UNTIL_OK = Note: Changes are not applied to the dataset until you click 'OK'.
LABEL_LBL_CREATE_LABEL = Create Label
LABEL_LBL_EDIT_LABEL = Edit Label
LABEL_LBL_ADD_VALUE = Add Value
LABEL_LBL_EDIT_VALUE = Edit Value
LABEL_MSGBOX_CONFIRM_DROP_LABEL_MSGFMT = Drop the value label {0}?
LABEL_MSGBOX_CONFIRM_REMOVE_LABEL_MSGFMT = Remove the label of the value {0}?
LABEL_MSGBOX_SELECT_VALUE_MODIFIED = The selected value has changes that were not applied.
LABEL_MSGBOX_APPLY_CHANGE_BEFORE_CONTINUING = Do you want to apply them before you continue?
LABEL_MSGBOX_INVALID_VALUE = The value is not valid.
LABEL_MSGBOX_ONLY_INTEGERS_OR_MISSVAL_ALLOWED = Only integers and the missing values .a to .z can be labelled.
LABEL_MSGBOX_VALUE_EXISTS_MSGFMT = The value {0} already has a label.
LABEL_MSGBOX_CONFIRM_MODIFY_VALUE = Do you want to change it?
LABEL_MSGBOX_LABEL_NAME_EMPTY = Type a name for the value label.
LABEL_MSGBOX_LABEL_NAME_NOT_VALID_MSGFMT = {0} is not a valid value-label name.
LABEL_MSGBOX_LABEL_NAME_ALREADY_DEFINE_MSGFMT = The value label {0} is already defined.
LABEL_MSGBOX_CONFIRM_REPLACE_LABEL = Do you want to replace it?
LABEL_MSGBOX_NO_LABELS_DEFINED = Define at least one value and its label.

# Opening files by kind, File Open, the log and translate dialogs.
MSGBOX_DATA_HAVE_CHANGED_CONFIRM_SAVE_1 = The data in memory have changed. Do you want to save them before opening the dataset?
MSGBOX_DATA_HAVE_CHANGED_CONFIRM_SAVE_2 = Your changes will be lost if you do not save them.
FILE_TYPE_ALL_KORVA_FILES = All Korva Files
FILE_TYPE_GPH_FILES = Korva Graphs
FILE_TYPE_KRSEM_FILES = SEM Diagrams
FILE_TYPE_DICT_FILES = Dictionaries
FILE_TYPE_KMCL_FILES = KMCL Files
FILE_TYPE_LOG_FILES = Text Logs
FILE_TYPE_KAVU_FILES = Kavu Files
FILE_TYPE_KRPR_FILES = Projects
LOG_OPTIONS_TITLE = Log Options
LOG_LBL_SELECT_ACTION = A log file is open. What do you want to do?
LOG_RAD_VIEW_SNAPSHOT = View a snapshot of the log file
LOG_RAD_CLOSE = Close the log file
LOG_RAD_SUSPEND = Suspend the log file
LOG_RAD_RESUME = Resume the log file
LOG_LBL_LOG_FILE_EXISTS = The file already exists. What do you want to do?
LOG_RAD_VIEW_EXISTING = View the existing file
LOG_RAD_APPEND_EXISTING = Append to the existing file
LOG_RAD_OVERWRITE = Overwrite the existing file
LOG_MSGBOX_LOGGING_ALREADY_ON = A log file is already open.
LOG_MSGBOX_NO_LOG_TO_CLOSE = There is no log file to close.
LOG_MSGBOX_ALREADY_SUSPENDED = The log file is already suspended.
LOG_MSGBOX_NO_LOG_TO_SUSPEND = There is no log file to suspend.
LOG_MSGBOX_LOGGING_NOT_SUSPENDED = The log file is not suspended.
LOG_MSGBOX_NO_LOG_TO_RESUME = There is no log file to resume.
TRANSLATE_TITLE = Translate a KMCL File
TRANSLATE_LBL_INPUT_FILE = Input file (KMCL):
TRANSLATE_LBL_OUTPUT_FILE = Output file (text log):
TRANSLATE_LBL_LINE_WIDTH = Line width:
TRANSLATE_BTN_TRANSLATE = Translate
ALERT_INPUT_OUTPUT_FILENAMES_MUST_NOT_BE_BLANK = The input and output file names must not be blank.
TRANSLATE_MSGBOX_LINE_WIDTH_RANGE_FMT = The line width must be between {0} and {1}.
MSGBOX_RESET_FILETYPES_CONFIRM.WIN = Make Korva the program that opens datasets (.dta), graphs (.gph), KMCL output (.kmcl) and do-files (.do)?
MSGBOX_RESET_FILETYPES_SUCCESS.WIN = The file associations were reset.
MSGBOX_RESET_FILETYPES_FAIL.WIN = The file associations could not be reset.
VARLIST_CREATE_WITH_FACTOR_OR_TS_VARS_TIP = Create factor-variable or time-series terms
VARLIST_CREATE_WITH_FACTOR_VARS_TIP = Create factor-variable terms
VARLIST_CREATE_WITH_TS_VARS_TIP = Create time-series terms
VARLIST_CREATE_TS_VAR_TIP = Create a time-series variable
