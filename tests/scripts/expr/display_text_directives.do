display
display "a","b"
display "a",,"b"
display %-10s "ab" "|"
display %9s "ab" "|"
display %~6s "ab" "|"
display _dup(3) "ab"
display "a" _skip(3) "b"
display "a" _col(10) "b"
display _n(2)
display _char(65) _char(233)
display _char(0)
display _char(256)
display _skip(401)
display _quote "q" _quote
display as error "oops" as text " fine"
display `"say "hi""'
