* syntax: varlist specifications with kinds, counts, defaults and new names.
set obs 2
generate a = 1
generate b = 2
generate c = 3
generate str4 s = "x"
program num
    syntax varlist(numeric)
    display "`varlist'"
end
num a b
num a s
program str
    syntax varlist(string)
    display "`varlist'"
end
str s
str a
program two
    syntax varlist(min=2 max=3)
    display "`varlist'"
end
two a
two a b
two a b c s
program onevar
    syntax varname
    display "`varlist'"
end
onevar b
onevar a b
program none
    syntax [varlist(default=none)]
    display "[`varlist']"
end
none
none c
program newv
    syntax newvarlist
    display "`varlist' | `typlist'"
end
newv x y
newv double(p q) r
newv a
newv 1x
program newone
    syntax newvarname
    display "`varlist' `typlist'"
end
newone z
newone z1 z2
* marksample: the observations with no missing values among the variables,
* restricted by if and in; strok keeps string variables, marking out "".
set obs 3
replace a = . in 2
replace c = 9 in 3
replace b = 5 in 3
replace s = "" in 3
program marked
    syntax varlist [if] [in]
    marksample touse
    list `varlist' if `touse', noobs
end
marked a b
marked b c
marked b c if c > 5
marked b c in 2
program strmarked
    syntax varlist [if]
    marksample touse, strok
    list `varlist' if `touse', noobs
end
strmarked s b
marked s b
