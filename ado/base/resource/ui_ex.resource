# Interface texts of the dialogs (kind "ui_ex"): KEY = text.

# Reading dialog definitions, the Submit button and the busy box.
PDIALOG_MSGBOX_INVALID_OS_FMT = The dialog definition names the operating system {0}, which is none of UNIX, WINDOWS and MACINTOSH.
PDIALOG_MSGBOX_DIALOG_NOT_FOR_OS = This dialog is not written for this operating system.
PDIALOG_MSGBOX_KORVA_BUSY_1 = Korva is busy.
PDIALOG_MSGBOX_KORVA_BUSY_2 = A dialog cannot be opened while a command is running; try again when it has finished.
BTN_SUBMIT = Submit
