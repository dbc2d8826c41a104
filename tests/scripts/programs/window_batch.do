* In batch mode window stopbox shows no box: the note, and return code 0.
window stopbox stop "not shown"
display _rc
window stopbox rusure "not asked"
display "still running"
