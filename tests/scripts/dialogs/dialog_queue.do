* korva hands a dialog's command to the interpreter: typed into the Command
* window (it runs as the next line, echoed), or queued hidden (it runs
* without its echo); both run after the _dialog command has finished.
_dialog show q
display "next line"
