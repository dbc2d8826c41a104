* A called function starts afresh: the functions private to the ado-file
* being run are found first only by that file's own code and statements,
* not by a global function they call (kcr_glob finds the global
* kcr_helper), and a function without line numbers shows none in the
* traceback, whatever line its caller had reached.
kavu: real scalar kcr_helper(x) return(-x)
kavu: real scalar kcr_glob() return(kcr_helper(2))
kcr
kavu: kcr_glob()
kavu
real scalar kcr_inner() return(sqrt("a"))
end
set kavulnum on
kavu
real scalar kcr_outer()
{
    real scalar a
    a = 1
    return(kcr_inner() + a)
}
end
set kavulnum off
kavu: kcr_outer()
