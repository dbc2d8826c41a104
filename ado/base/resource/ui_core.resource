# Interface texts of the desktop program's main window (kind "ui_core"), by
# key. One "KEY = text" a line.

# Window and pane titles.
LBL_WINDOW_COMMAND = Command
LBL_WINDOW_VARIABLES = Variables
LBL_WINDOW_REVIEW = Review
LBL_WINDOW_PROPERTIES = Properties
LBL_WINDOW_RESULTS = Results
