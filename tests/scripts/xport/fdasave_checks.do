* fdasave checks the data before anything is written: strings of at most
* 200 bytes without trailing blanks, numbers below 2^249, in the
* observations saved only.
set obs 3
gen double big = 1e74
gen str3 s = "ab "
gen str201 wide = "x"
gen a = _n
fdasave t
fdasave t if a > 5
drop wide
fdasave t
fdasave t if a > 1
replace s = "ab" in 1
fdasave t in 1
replace big = 1e75 in 2
fdasave t in 1/2, replace
fdasave t in 1, replace
fdadescribe t
* nothing to save
fdasave t2 if a > 10
drop _all
fdasave t2
gen x = 1
fdasave t2
* the dataset name is cut to 8 characters with a warning
set obs 1
fdasave averylongname
fdadescribe averylongname
* all string variables and a blank last observation
drop _all
set obs 2
gen str4 s = "ab"
replace s = "" in 2
fdasave blank
fdause blank, clear
list
* options
fdasave blank, replace vallabfile(bogus)
fdasave blank, replace nosuch
* a strL is as wide as its longest value saved, one byte when all are empty
drop _all
set obs 2
gen strL t = ""
gen strL u = "abc"
replace u = "abcdef" in 2
fdasave strls
fdadescribe strls
fdause strls, clear
list
