foreach x of numlist 1/3 10(10)30 {
    display "x=`x'"
}
foreach x of num 0(.25)1 {
    display `x' * 4
}
foreach x of numlist 5 3:1 {
    display "`x'"
}
foreach x of numlist 3:1 {
    display "never"
}
foreach x of numlist 1 . 3 {
    display "never"
}
foreach x of numlist {
    display "never"
}
display "after"
foreach v of newlist a b1-b3 {
    display "`v'"
}
foreach v of newlist double(a b) {
    display "`v'"
}
foreach v of varlist x {
    display "never"
}
foreach v of varlist _all {
    display "never"
}
display "done"
program define loops
    foreach n of numlist `0' {
        display "n=`n'"
    }
end
loops 2(2)6
loops 1/2 x
