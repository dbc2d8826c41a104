* transmap: the default map, queries with r(suffix), definitions, the ten
* slots, and the extension map as translate applies it.
transmap query
transmap q .krhlp
return list
transmap query krhlp
return list
transmap query .abc
return list
transmap query .
return list
transmap define .log .txt
transmap define .log .kmcl
transmap query
transmap define .krhlp
transmap define .log
transmap query
transmap define .x .y
transmap define .a .b
transmap define .b .c
transmap query
* translate follows the chain a, b, c in slot order
file open f using s.a, write text
file write f "x" _n
file close f
translate s.a s.txt
foreach e in e1 e2 e3 e4 e5 e6 e7 {
    transmap define .`e' .kmcl
}
transmap define .z .kmcl
transmap define .a .kmcl
transmap foo
transmap de .p .q
transmap
transmap define
* an extension over 128 bytes is cut to 128
local long = "x" * 130
transmap define .a
transmap define .`long' .kmcl
transmap query .`long'
display length("`r(suffix)'")
