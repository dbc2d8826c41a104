* A for loop takes three of a function's 500 branch points and a do loop
* two, the jump back to the loop's top needing none: 166 for loops or 250
* do loops fit in one function, one more is refused
program define write_loops
    args file name count loop
    tempname f
    file open `f' using `file', write replace
    file write `f' "kavu" _n "real scalar `name'()" _n "{" _n "real scalar i, n" _n "n = 0" _n
    forvalues k = 1/`count' {
        if "`loop'" == "for" file write `f' "for (i = 1; i <= 2; i++) n++" _n
        else file write `f' "i = 0; do { i++; n++ } while (i < 2)" _n
    }
    file write `f' "return(n)" _n "}" _n "end" _n
    file close `f'
end
write_loops fors.do fors 166 for
run fors.do
kavu: fors()
write_loops fors_over.do fors_over 167 for
run fors_over.do
write_loops dos.do dos 250 do
run dos.do
kavu: dos()
write_loops dos_over.do dos_over 251 do
run dos_over.do
