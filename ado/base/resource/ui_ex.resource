# Texts of the interface's messages and buttons, by key.

# Dialogs: a dialog that failed to open.
PDIALOG_MSGBOX_UNABLE_TO_OPEN_DIALOG_FMT The dialog {0} could not be opened.
MSGBOX_ERROR_FMT The request failed with return code {0}.
