* A number past the largest double (8.988465674311579e307; the missing
* codes lie above it) is ".", wherever a number is read: every text
* reader, the expression compiler and the hexadecimal form. And the
* largest double itself goes out of outsheet and outfile in a form that
* reads back as itself (its %10.0g text, 8.99e+307, lies past it).
set more off
file open f using past.csv, write replace
file write f "x" _n "8.99e307" _n "1e+308" _n "9e307" _n "1.7e308" _n "1e400" _n "-1e400" _n "8.988465674311579e307" _n
file close f
insheet using past.csv
list, clean
format x %21x
list, clean
infile double x using past.csv, clear
format x %21x
list, clean
clear
input double x
8.99e307
1d308
1e400
8.988465674311579e307
end
format x %21x
list, clean
* the expression compiler, scalars, the hexadecimal form (a missing code's
* bits give that code, any other pattern above the largest double ".")
display 8.99e307
display 1e308 == .
scalar s = 1e308
display s
display %21x scalar(s)
display 1.000b300000000X+3ff
display 1.0010000000000X+3ff
display 1.0000000000000X+3ff == .
display %21x 1.fffffffffffffX+3fe
display real("9e307")
display -1.7e308
* the largest double through the text writers and back
clear
set obs 2
gen double m = c(maxdouble)
replace m = 1.5 in 2
list, clean
outsheet using big, replace
type big.out
outfile using big, replace
type big.raw
_export_delimited using big, datafmt replace
type big.csv
insheet using big.out, clear
assert m[1] == c(maxdouble)
infile double m using big.raw, clear
assert m[1] == c(maxdouble)
insheet using big.csv, clear
assert m[1] == c(maxdouble)
display "read back"
* arithmetic past the largest double gives "." wherever
* the result goes: a cell of any storage type, a scalar, display; a
* missing code computed stays that code
clear
set obs 3
gen double big = 8e307
gen double y = big + big
replace y = -big * 3 * big in 2
replace y = .b in 3
gen float f = big * 2
gen double z = (big + big) - big
format y z %21x
list y f z, clean
display 8e307 * 2
display %21x -8e307 * 2
scalar t = 8e307 + 8e307
display %21x scalar(t)
display (8e307 * 2 == .) + (.a + 0 == .) + (.c == .c)
