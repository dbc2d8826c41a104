* Line statuses of file read: the lines a CR LF, b CR, c LF, d and the end.
file open w using lines.txt, write binary
file write w %1s "a" %1bu (13) %1bu (10) %1s "b" %1bu (13) %1s "c" %1bu (10) %1s "d"
file close w
file open h using lines.txt, read
forvalues i = 1/6 {
    file read h line
    display "[`line'] " r(status) " " r(eof)
}
file close h
* A CR at the very end is a Mac line end; an empty line leaves the macro
* undefined.
file open w using cr.txt, write binary
file write w %2s "x" %1bu (13) %1bu (13) %1bu (10)
file close w
file open h using cr.txt, read
local line keep
file read h line
display "[`line'] " r(status)
file read h line
display "[`line'] " r(status)
local line keep
file read h line
display "[`line'] " r(status)
file read h line
display "[`line'] " r(status) " " r(eof)
file close h
* A CR LF pair split over two buffers is still one Windows line end.
file open w using pair.txt, write
file write w _dup(511) "y" _n "z"
file close w
file open h using pair.txt, read
file read h line
display length("`line'") " " r(status)
file read h line
display "[`line'] " r(status)
file close h
* A line longer than the longest macro comes back in pieces with status
* split.
local room = c(macrolen) - 1
file open w using long.txt, write
file write w _dup(`room') "a" "bcd" _n "next"
file close w
file open h using long.txt, read
file read h line
local n : length local line
display "`n' " r(status)
file read h line
display "[`line'] " r(status)
file read h line
display "[`line'] " r(status)
file close h
* A line of exactly that length whose line end arrives with the next buffer
* is one whole line.
file open w using exact.txt, write
file write w _dup(431) "p" _n _dup(`room') "q" _n "next"
file close w
file open h using exact.txt, read
file read h line
local n : length local line
display "`n' " r(status)
file read h line
local n : length local line
display "`n' " r(status)
file read h line
display "[`line'] " r(status)
file close h
* Text items: repeats, columns, characters, formats and expressions.
file open w using items.txt, write
file write w _dup(3) "ab" _newline
file write w _dup(2) _column(10) "x" _n
file write w %9.2f (1) "|" (1/3) "|" %-8s "ab" "|" %~6s "c" "|" %6s "d" "|" %9.2f "q" _n
file write w `"compound "quote""' _tab(2) "t" _skip(3) "s" _n(2) "after" _page "pg" _char(65) _char(0) _n
file write w ("str" + "ing") " " %4.1f (2.25) " " (.a) _n
file close w
file open h using items.txt, read
forvalues i = 1/8 {
    file read h line
    display `"[`line'] "' r(status)
}
file close h
hexdump items.txt, to(16)
* Below version 13 a string value is cut to its first 245 bytes.
file open w using cut.txt, write
version 12
file write w (300*"a")
version 15
file write w _n (300*"b")
file close w
quietly hexdump cut.txt, analyze
display r(l1) " " r(l2)
* Items that are refused.
file open w using bad.txt, write
file write w _char(256)
file write w _dup "x"
file write w _dup(-1) "x"
file write w _newline(x)
file write w _skip
file write w _column
file write w "unclosed
file write w bogus
file write w %q (1)
file write w _dup(100000) _dup(100000) "x"
file write w ("a") ("b"
file close w
file read
