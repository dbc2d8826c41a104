# Texts of the interface's messages and buttons, by key.

# Dialogs: a dialog that failed to open.
PDIALOG_MSGBOX_UNABLE_TO_OPEN_DIALOG_FMT The dialog {0} could not be opened.
MSGBOX_ERROR_FMT The request failed with return code {0}.

# Opening dialogs and the number of dialogs in memory.
PDIALOG_MSGBOX_REQUIRES_PERFORMED_ESTIMATION = This dialog needs the results of an estimation command; fit a model first.
PDIALOG_MSGBOX_REQUIRES_PERFORMED_SEM_ESTIMATION = This dialog needs results from sem; fit a model with sem first.
PDIALOG_MSGBOX_REQUIRES_PERFORMED_GEN_SEM_ESTIMATION = This dialog needs results from gsem; fit a model with gsem first.
PDIALOG_MSGBOX_TOO_MANY_DIALOGS_1 = Too many dialogs are open.
PDIALOG_MSGBOX_TOO_MANY_DIALOGS_2 = Close a dialog, or raise the limit with set maxdb, and try again.

# Reading dialog definitions, the Submit button and the busy box.
PDIALOG_MSGBOX_INVALID_OS_FMT = The dialog definition names the operating system {0}, which is none of UNIX, WINDOWS and MACINTOSH.
PDIALOG_MSGBOX_DIALOG_NOT_FOR_OS = This dialog is not written for this operating system.
PDIALOG_MSGBOX_KORVA_BUSY_1 = Korva is busy.
PDIALOG_MSGBOX_KORVA_BUSY_2 = A dialog cannot be opened while a command is running; try again when it has finished.
BTN_SUBMIT = Submit
