* dyngen: updates run observation by observation, so x[_n-1] sees the
* value stored one observation before; the whole block is read and checked
* before anything changes, and a failed block's lines never run.
set obs 6
generate x = _n
generate y = 1
dyngen {
    update y = y[_n-1]*0.9 + x
} in 2/l
list
* missval(), the subcommand's if, the block's if and in, a brace that ends
* a subcommand's line, several subcommands in order
generate z = 0
dyngen {
    update z = x/(x != 5), missval(-1)
    update y = z[_n] * 10 if x != 2
} if x > 1 in 1/5
list
dyngen { update z = 7 }
dyngen { update z = z + 1 } if x == 1 in 1/2
list z
_byobs {
    * a comment line
    u z = x * 2
}
list z
* a target that is a sort variable cuts the recorded sort order there
sort x y
_describe, short
dyngen {
    update y = y
}
_describe, short
* syntax errors: the block's lines are passed over, not run
dyngen
dyngen update z = 1
dyngen {
    replace z = 99
    update z = 1
}
display "after the refused block"
list z in 1
dyngen {
    update nothere = 1
}
dyngen {
    update z = 1 in 1
}
dyngen {
    update z = 1, foo
}
dyngen {
    update z =
}
dyngen {
    update z 1
}
dyngen {
    update z = 1
} foo
dyngen {
    update z = 1
} , missval(1)
generate str3 s = "a"
dyngen {
    update s = 1
}
list z in 1
* score subcommands need a coefficient matrix
dyngen {
    score z = nomat
}
* skipped without being parsed inside a branch that does not run
if 0 {
    dyngen {
        update z = 99
        anything at all
    }
    display "not shown"
}
list z in 1
* the input ends inside the block
dyngen {
    update z = 1
