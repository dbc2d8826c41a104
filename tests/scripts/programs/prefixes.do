capture error 198
display _rc
capture display "not shown"
display _rc
capture: error 111
display _rc
capture noisily error 198
display _rc
quietly display "hidden"
quietly error 198
quietly: display "hidden too"
quietly noisily display "shown"
noisily display "loud"
nobreak display "no break"
nobreak : display 1
break display "break on"
varabbrev display "abbrev"
novarabbrev display "no abbrev"
run sub.do
display "after run"
