* A reading that fails leaves the data in memory as they were: with clear
* the new data are read aside and replace the old ones only at the end.
program define keeps
    quietly _datasignature
    local before `r(datasignature)'
    capture noisily `0'
    local rc = _rc
    quietly _datasignature
    display "rc " `rc' ", N " c(N) ", k " c(k) ", data as before: " ("`r(datasignature)'" == "`before'")
end
set obs 4
generate id = _n
generate str5 s = "s" + string(_n)
sort s
_datasignature
* a missing file
keeps insheet using nosuch.csv, clear
keeps infile a b using nosuch, clear
keeps infix a 1-2 using nosuch, clear
keeps infile using nosuch, clear
* a folder is no file that can be read
keeps insheet using folder.csv, clear
keeps infile a b using folder, clear
keeps infix a 1-2 using folder, clear
keeps infix a 1-2 using short, clear using(folder)
keeps infile using folder, clear
keeps infile using own, clear using(folder)
* text in UTF-16 or UTF-32
keeps insheet using u16le.csv, clear
keeps insheet using u16be.csv, clear
keeps insheet using u32le.csv, clear
keeps insheet using u32be.csv, clear
keeps infile a b using u16le, clear
keeps infix a 1-2 using u32be, clear
* a line longer than a record may be
keeps infix a 1-2 using longrec, clear
keeps infile using own, clear using(longrec)
* a dictionary in error, and too many columns
keeps infile using bad, clear
file open h using wide.csv, write replace
file write h "a" _dup(5000) ",b" _n
file close h
keeps insheet using wide.csv, clear
* the sort order is kept too
display "`:sortedby'"
* nothing is in memory: what a failed reading made goes again
drop _all
keeps infix a 1-2 using folder
keeps insheet a b using u16le.csv
* a line too long still fails when nothing was in memory; the records
* before it are read
keeps infix a 1-2 using longrec
list
* a reading that works replaces the data
drop _all
set obs 2
generate z = 1
keeps infix a 1-2 using short, clear
list
* a byte-order mark of UTF-8 is passed over: the first name has no label
insheet using bom8.csv, clear
_describe
list
* a NUL byte ends the text of its field, and says so
insheet using nul.csv, clear
list
* "_all" stands for every variable: a header of that name gives v1, and the
* name is refused where a command line gives it
file open h using allname.csv, write replace
file write h "_all,x" _n "1,2" _n
file close h
insheet using allname.csv, clear
_describe
keeps infix _all 1-2 using short, clear
keeps infix x 1-2 _all 3-4 using short, clear
