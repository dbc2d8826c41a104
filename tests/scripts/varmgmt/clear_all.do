* clear all: the dataset goes and with it everything else held in memory:
* matrices, scalars, programs, stored results and Kavu's functions and
* globals. Each is made first and shown to be there, then looked for again.
set obs 3
generate x = _n
label define xl 1 "one"
label values x xl
matrix kq_m = (1, 2 \ 3, 4)
scalar kq_s = 42
program kq_prog
	display "kq_prog ran"
end
kavu: real scalar kq_fn(real scalar a) { return(a + 1) }
kavu: kq_g = 7
quietly summarize x
kavu: kq_fn(1)
kavu: kq_g
kq_prog
display c(N) " " c(k) " " r(N) " " kq_s " " kq_m[2,1]
matrix dir
label dir
clear all
display c(N) " " c(k) " " c(changed) " [" r(N) "]"
label dir
matrix dir
capture confirm scalar kq_s
display _rc
capture confirm matrix kq_m
display _rc
capture kq_prog
display _rc
capture program list kq_prog
display _rc
capture kavu: kq_fn(1)
display _rc
capture kavu: kq_g
display _rc
kavu: kavu describe
* What clear all left behind may be made again under the same names.
program kq_prog
	display "kq_prog again"
end
kq_prog
kavu: real scalar kq_fn(real scalar a) { return(a + 2) }
kavu: kq_fn(1)
* A word other than all after clear is still refused, and nothing goes.
set obs 1
capture noisily clear every
display _rc " " c(N)
