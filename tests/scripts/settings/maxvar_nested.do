* set maxvar rebuilds the named-object store, every program at a new place:
* the programs that called it, and the loop and the do-file between them,
* go on with their own next lines. The globals of every length up to 600
* are there to take the memory that the old program records leave, so that
* a caller still reading its old record reads one of them.
forvalues i = 1/600 {
    global g`i' = `i'*"x"
}
program define swapper
    set maxvar `1'
    display "swapper after " c(maxvar)
end
program define middle
    args n
    display "middle before"
    swapper `n'
    display "middle after 1"
    display "middle after 2"
end
program define outer
    args n
    display "outer before"
    middle `n'
    display "outer after " c(maxvar)
    local more = `n' + 500
    middle `more'
    display "outer last " c(maxvar)
end
outer 6000
program define fromdo
    display "fromdo before"
    do swapinloop
    display "fromdo after " c(maxvar)
end
fromdo
program define inwhile
    local k = 0
    while `k' < 2 {
        local ++k
        set maxvar `=7000 + `k''
        display "while `k'"
    }
    display "inwhile after " c(maxvar)
end
program define callswhile
    inwhile
    display "callswhile after"
end
callswhile
display strlen("$g600") " " c(maxvar)
