* Runs quietly: only errors show while an ado-file loads.
global loaded "yes"
display "not shown"
