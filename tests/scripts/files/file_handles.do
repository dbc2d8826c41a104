* Handle names and subcommands.
file open 1h using a.txt, write
file open abcdefghijklmnopqrstuvwxyzabcdefg using a.txt, write
file open _all using a.txt, write
file open a-b using a.txt, write
file open _x using a.txt, write
file open __x using b.txt, write
file query
display r(N)
file close _x
file close __x
file
file nosuch
file query extra
file close nosuch
file set nosuch byteorder 1
* Opening: read and/or write, modes, existing files.
file open h using a.txt
file open h using a.txt, write
file open h using a.txt, read text binary
file open h using a.txt, read all
file open h using missing.txt, read
file open h using no/such/folder/x.txt, write
file open h using a.txt, write replace append
file open h using a.txt, write replace
file open h using a.txt, write
file close h
file open h using rw.txt, read write
file write h "12345"
file close h
file open h using rw.txt, read write
file seek h query
display r(loc)
file read h line
display "[`line'] " r(status)
file close h
mkdir sub
file open h using sub, read write
file open h using http://example.com/x.txt, write
file open h using http://example.com/x.txt, read
* Mode checks of the transfers and of set.
file open r using a.txt, read
file write r "x"
file open w using w.txt, write
file read w line
file set w byteorder 1
file set w byteorder 3
file set w byteorder hilo extra
file set w order 1
file open b using b.bin, write binary
file set b byteorder 1
file debug b
file set b byteorder lohi
file debug b extra
* Read targets, and the serset and class transfers, which find no serset
* and no class item.
file open t using a.txt, read
file read t
file read t one two
file read t a.b
file read t abcdefghijklmnopqrstuvwxyzabcdef
file sersetwrite b
file sersetwrite b extra
file sersetread t
file sersetread w
file classwrite w .a.b
file classwrite w
file close t
* query lists the newest handle first; close _all with more text closes nothing.
file query
display r(N)
file close _all x
file query
file close _all
file query
display r(N)
file close _all
* Seeking.
file open w using ten.txt, write
file write w "0123456789"
file seek w query
display r(loc)
file seek w tof
file seek w 4
file write w "X"
file seek w eof
display r(loc)
file seek w 11
file seek w -1
file seek w 1.5e30
file seek w 9223372036854775808
file seek w .
file seek w abc
file seek w 2 3
file close w
file open r using ten.txt, read
file seek r 11
file seek r query
display r(loc)
file seek r 10
file read r line
display "[`line'] " r(status)
file open a using ten.txt, write append
file write a "ab" _n
file close a
file read r line
display "[`line'] " r(status)
file seek r 10
file read r line
display "[`line'] " r(status)
file close r
file open a using ten.txt, write append
file seek a query
file seek a tof
file close a
* A handle that failed stays open with its error until it is closed.
file open full using /dev/full, write append
file write full _dup(600) "x"
file write full "more"
file seek full query
file close full
file query
* Handles named with temporary names close with their program, their output
* written; others stay.
program define opener
    tempname t
    file open `t' using temp.txt, write
    file write `t' "pending" _n
    file open _tmp using kept.txt, write
    file write _tmp "kept"
    file query
end
opener
file query
file open h using temp.txt, read
file read h line
display "[`line']"
file close h
file close _tmp
file open h using kept.txt, read
file read h line
display "[`line']"
file close _all
