* A start-up action of a synchronous dialog runs discard at once, which
* empties the class system, the dialog's object with it: the start-up
* stops there, in the dialog's own actions and in its page's, and the
* session goes on.
global keep kept
_dialog show sdialog
display "`.sdialog_dlg.main.e.value' [$keep]"
_dialog show sdpage
display "`.sdpage_dlg.main.e.value' [$keep]"
