* cls in batch mode: no output, rc 0, the log keeps every line.
log using cls_log.log, text replace nomsg
display "before"
cls
display _rc
capture noisily cls
display "rc " _rc
display "after"
log close
type cls_log.log
erase cls_log.log
