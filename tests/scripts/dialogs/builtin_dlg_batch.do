* In batch mode the interface's dialog commands open nothing: each says
* so and fails with 8002, with an argument or without one.
foreach cmd in about_dlg do_dlg labeldefine_dlg log_dlg save_dlg search_dlg use_dlg {
    capture noisily `cmd'
    display "`cmd' " _rc
}
capture noisily use_dlg auto.dta
display _rc
use_dlg
display "not reached"
