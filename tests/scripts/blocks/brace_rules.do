{ display "a"
{
display "in a plain block"
}
if 1 {
display "b"
} display "c"
if 1 { display "code after the brace"
}
{
display "before the failure"
nosuch
display "not run"
}
display "the block ended"
forvalues i=1/3 { display `i'
}
forvalues i=1/3
foreach x in a b
local w forvalues
`w' i=1/2 {
display `i'
}
program define looper
forvalues k=1/2 {
display "k`k'"
}
local n 0
while `n' < 2 {
local n = `n'+1
if `n'==1 {
display "first"
}
else display "pass `n'"
}
end
looper
program list
