* The interface's dialog commands take no argument, are typed in full,
* and without a main window open nothing.
foreach cmd in about_dlg do_dlg labeldefine_dlg log_dlg save_dlg search_dlg use_dlg {
    `cmd'
    display "`cmd' " _rc
}
use_dlg x
labeldefine_dlg , now
capture noisily use_dl
display _rc
capture noisily about_dl
display _rc
