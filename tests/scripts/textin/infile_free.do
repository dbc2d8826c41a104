* Free-format infile: values separated by blanks, tabs, commas and line
* ends; the notes; the storing rules of the numeric types.
infile x y using pairs
list
* observations span lines; a value list that ends early is noted
infile x y using span, clear
list
infile x y using short, clear
list
* after the first comma, line ends end values and empty values are missing
infile x y z using commas.raw, clear
list
* an empty file leaves no variables
infile x y using empty, clear
display c(k) " " _N
* in counts records of the file; if keeps what it is true for
infile x y in 2/3 using four, clear
list
infile x y if x > 2 using four, clear
list
infile x _skip y using six, clear
list
* the conversion into each storage type
infile byte a int b float c using types, clear
list
* words that are no numbers, and a quoted number
infile x y using words, clear
list
infile x:yn using yesno, automatic clear
list
list, nolabel
display "`: label yn 1' `: label yn 2'"
* variable by variable; a value beginning with a semicolon ends a variable
infile x y using six, byvariable(3) clear
list
infile x y using semi, byvariable(3) clear
list
* tabs and quotes
infile x y using tabs, clear
list
infile str5 (a b c) using quotes, clear
list
* line ends: CR LF, a lone CR, and no line end at the end
file open h using ends.raw, write replace
file write h "1 2" _char(13) _char(10) "3 4" _char(13) "5 6"
file close h
infile x y using ends, clear
list
* failures
infile x y using pairs
infile x y using nothere, clear
display c(k)
infile _skip(2) using pairs, clear
infile x y if x using pairs, byvariable(2) clear
infile x y using pairs, byvariable(0) clear
infile x y using pairs, byvariable(a) clear
infile x y using pairs, clear pipe foo
* long values: 244 characters under version 12, 2,046 with pipe, whole otherwise
file open h using long.raw, write replace
file write h _dup(300) "a" _n _dup(3000) "b" _n
file close h
version 12: infile str244 s using long, clear
display length(s[1]) " " length(s[2])
infile strL s using long, clear
display length(s[1]) " " length(s[2])
infile strL s using long, clear pipe
display length(s[1]) " " length(s[2])
