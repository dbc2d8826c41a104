* a failing one-line if does not leave the lines after it passed over
program define t
    if `1' == 1 exit 459
    display "after if"
end
capture t 1
display "rc=" _rc
t 0
capture noisily if 1 error 111
display "after a captured failing if"
program define goeson
    capture if 1 error 198
    display "the program goes on"
end
goeson
