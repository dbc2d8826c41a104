* infile with dictionaries: the dictionary language, the placing of
* fields, reading formats, record lengths, EBCDIC, and what a failure
* leaves behind. Dictionaries are shown as they are read.
infile using inline
list
_describe
* _column cancels the skips before it; skips after it add up
infile using cols, using(cols.raw) clear
list
* _first(3) skips two records; _firs(3) is a variable and a stray parenthesis
infile using first, clear
list
infile using firs, clear
display c(k)
* a closing _newline makes every observation one line longer
infile using newline, clear
list
infile using lines2, clear
* implied decimals
infile using fmt, clear
list
infile using fmt88, clear
infile using fmt40, clear
infile using strlbl, clear
display c(k)
* a missing data file, and the same dictionary with using()
infile using missing, clear
infile using missing, using(first) clear
list
* records of fixed length, with and without line ends
infile using lrecl, clear
list
infile using lrecl, using(lrecl2.raw) clear
list
* 3 lines per observation over 7 lines: the last observation ends early
infile using three, clear
list
* s trims, S keeps the blanks; a quoted free field keeps its blank
infile using sS, clear
list
display "[" t[1] "] [" k[1] "]"
* a tab moves to the next multiple of 8 columns
infile using tabs, clear
list
* EBCDIC data
file open h using ebcdic.raw, write replace
file write h _char(193) _char(194) _char(195) _char(64) _char(64) _char(241) _char(242) _char(64)
file write h _char(127) _char(167) _char(64) _char(168) _char(127) _char(37)
file write h _char(196) _char(197) _char(198) _char(243) _char(64) _char(169) _char(37)
file close h
infile using ebcdic, ebcdic clear
list
infile using labels, automatic clear
list
* dictionaries that fail leave no variables
infile using notdict, clear
infile using emptyfile.dct, clear
infile using unended, clear
display c(k)
infile using nobrace, clear
infile using allname, clear
display c(k)
infile using noentries, clear
infile using twice, clear
infile using badarg, clear
infile using nosuch, clear
infile using, clear
infile using first, clear foo
* a failed reading leaves the data in memory as they were
display c(k)
drop _all
infile using first
infile using first
sort x
by x: infile using first, clear
