* Every standard message shows in the error style, also those whose text
* begins with markup: the log records the switch to it before the text.
log using styles.kmcl, name(styles)
display "before"
capture noisily error 2
display "before"
capture noisily error 663
display "before"
capture noisily error 677
display "before"
capture noisily error 131
display "before"
capture noisily error 198
display "before"
capture noisily error 8001
log close styles
