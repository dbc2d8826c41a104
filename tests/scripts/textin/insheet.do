* insheet: delimited files, the header of names, the smallest type of each
* column, cleaned names with their labels, quotes, and every failure.
insheet using people.csv
list
_describe
insheet using nohead.csv, clear
list
* names cleaned from the header; a name taken already gives the default
insheet using header.csv, clear
_describe
insheet using header.csv, clear case
_describe
insheet using dup.csv, clear
_describe
* the smallest type that holds a column
insheet using types.csv, clear
_describe
insheet using types.csv, clear double
local t : type a
display "`t'"
insheet using missing.csv, clear
list
local t : type x
display "`t'"
* quotes: a doubled quote inside quotes is one quote
insheet using dquote.csv, clear
list
* short lines give missing values; blank lines give no observations
insheet using short.csv, clear
list
insheet using semi.csv, clear delimiter(";")
list
insheet using semi.csv, clear delimiter(";") nonames
list
* the tab is chosen when the comma counts vary and the tab counts do not
insheet using tabcomma.txt, clear
list
insheet using undecided.txt, clear
insheet using undecided.txt, clear tab
list
* names from the command line
insheet n a using people.csv, clear
list
insheet x y z using people.csv, clear
insheet x using people.csv, clear
insheet str5 n a using people.csv, clear
* line ends, the byte 26 as data, and a field over 2,045 characters
file open h using ends.csv, write replace
file write h "a,b" _char(13) _char(10) "1,x" _char(26) "y" _char(13) "2,z" _char(13) _char(10)
file write h "3," _dup(2100) "w" _char(10) "4," _dup(2100) "v"
file close h
insheet using ends.csv, clear
display length(b[1]) " " length(b[3]) " " length(b[4])
display b[1] == "x" + char(26) + "y"
* names cut to 8 characters before version 7
file open h using longname.csv, write replace
file write h "averylongname,b" _n "1,2" _n
file close h
version 6: insheet using longname.csv, clear
_describe
* failures
insheet using people.csv
insheet using commas.csv, clear
insheet using people.csv, clear tab comma
insheet using people.csv, clear tab delimiter(";")
insheet using people.csv, clear comma delimiter(";")
insheet using people.csv, clear nonames case
insheet using people.csv, clear delimiter(";;")
insheet using people.csv, clear foo
insheet using nosuch, clear
insheet using people.csv if 1, clear
file open h using wide.csv, write replace
file write h "a" _dup(5000) ",b" _n
file close h
insheet using wide.csv, clear
display c(k)
