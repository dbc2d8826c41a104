forvalues i=1/3 {
display "i=`i'"
}
display "after the loop: [`i']"
forvalues i = 3(-1)1 {
display `i'
}
forvalues i=1 3 to 9 {
display `i'
}
forvalues v=0 0.25:0.5 {
display `v'
}
forvalues i=1(0)3 {
display `i'
}
forvalues i=5/1 {
display "never"
}
display "after an empty range"
foreach x in word "two words" `"say "hi" twice"' {
display `"[`x']"'
}
local lst a b
foreach x of local lst {
display "local item `x'"
}
global G alpha "beta gamma"
foreach g of global G {
display "global item `g'"
}
local grow a
foreach x of local grow {
display "`x'"
if "`x'"=="a" local grow a b c
}
forvalues i=1/2 {
foreach s in p q {
display "`i'`s'"
}
}
local s x
while "`s'" != "xxx" {
local s `s'x
display "`s'"
}
