if 1 {
display "true block"
}
if 0 {
display "not shown"
}
else {
display "else block"
}
if . {
display "a missing value counts as true"
}
if 2>1 display "single line"
if 0 display "not shown"
else display "single-line else"
if 1 else display "x"
if 0
forvalues i=1/5 {
if `i'==2 continue
if `i'==4 {
continue, br
}
display `i'
}
foreach x in a b {
if "`x'"=="a" {
display "skipping the rest for a"
continue
display "not shown"
}
display "reached for `x'"
}
continue
foreach x in a {
continue, bogus
}
if 1 {
if 0 {
display "inner not shown"
}
else {
display "inner else"
}
display "after the inner block"
}
