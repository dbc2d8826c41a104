* An else reads the last if of its own unit: whatever if ran inside a
* do-file, a run file, an included file or a program (one that ends
* normally or at its error), an else after it sees the caller's own if.
program u_prog
    if $INNER display "u_prog's if is $INNER"
end
program u_progfail
    if $INNER display "u_progfail's if is $INNER"
    error 459
end
program row
    args caller unit
    local out
    foreach inner in 0 1 {
        global INNER `inner'
        local seen "neither"
        quietly {
            if `caller' local seen "if"
            `unit'
            else local seen "else"
        }
        local out "`out' inner `inner': `seen'"
    }
    display "caller if `caller', `unit':`out'"
end
foreach c in 0 1 {
    row `c' "do u_if"
    row `c' "run u_if"
    row `c' "include u_if"
    row `c' "u_prog"
    row `c' "capture do u_iffail"
    row `c' "capture u_progfail"
}
* At the prompt too.
if 0 display "not shown"
do u_if
else display "else after do u_if with INNER $INNER"
