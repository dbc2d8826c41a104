* A dialog's start-up in batch mode, where no window can be made: the
* PREINIT actions of the dialog (its two SCRIPTs, then its PROGRAM) and of
* each page in order run, with the interpreter free for a synchronous
* dialog opened by the dialog command; then the window cannot be made, so
* no POSTINIT action runs and the dialog is forgotten.
_dialog show slife
display "[`.slife_dlg._dlg_rsrcname']"
* Without SYNCHRONOUS_ONLY the interpreter stays busy for the actions.
_dialog show alife
