* A continue in a unit that a loop body starts (a do-file, a run file, a
* program) is out of context there: every such unit starts outside any
* loop, so the unit ends with 119 and the loop goes on with its next line.
* An included file runs in its caller's level and so inside its loop: its
* continue ends the pass and its break ends the loop.
program u_prog
    continue
    display "the rest of u_prog"
end
program u_progbrk
    continue, break
    display "the rest of u_progbrk"
end
program row
    args how unit
    local out
    forvalues i = 1/3 {
        capture `how' `unit'
        local out "`out' `i':`=_rc'"
    }
    display "`how' `unit':`out'"
end
row do u_cont
row do u_break
row run u_cont
row run u_break
row "" u_prog
row "" u_progbrk
* The same from a loop typed at the prompt and from a while loop.
forvalues i = 1/2 {
    capture do u_cont
    display "typed forvalues, pass `i': " _rc
}
local j 0
while `j' < 2 {
    local ++j
    capture u_progbrk
    display "typed while, pass `j': " _rc
}
foreach w in a b {
    capture noisily do u_cont
    display "foreach `w' goes on"
}
* An included file shares its caller's loop.
forvalues i = 1/3 {
    display "include, pass `i'"
    include u_cont
    display "not reached"
}
forvalues i = 1/3 {
    display "include break, pass `i'"
    include u_break
    display "not reached"
}
display "after the loops"
