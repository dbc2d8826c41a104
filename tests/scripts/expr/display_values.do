display 3.14159
display %9.2f 3.14159
display %9.2f 3.14159 _pi
display %-8.2f 1.5 "|"
display %5.1f _pi "|"
display "v=" 2+2
display 1,2
display 1,,2
display _column(5) 1+1
display 1 _skip(3) 2
display _dup(3) 7
display "x" _newline "y"
display 1 _n(2) 2
display as text "t" as result 5 as error "e"
display in red 1 as res 2
display as nosuch 1
display %q 1
display %9s ("a"+"b") "|"
display %-9s ("a"+"b") "|"
display _col(3) %4.0f 12 _col(12) "|"
display _skip 1
display _n
* a binary strL value shows each NUL byte as \0, laid out like any text
set obs 1
generate strL b = "ab" + char(0) + "cd"
display b
display %-8s b "|"
local shown : display b
display "[`shown']"
