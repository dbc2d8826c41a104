* postfile builds a dataset file one observation at a time, apart from
* the data in memory.
set obs 1
gen keepme = 42
program define count_in
    args file
    file open f using `file', read binary
    file set f byteorder lohi
    file seek f 79
    file read f %4bu lo %4bu hi
    file close f
    display "N in the header of `file': " lo + 4294967296 * hi
end
* Conversions into the storage types of the fields.
postfile h byte b int i long l float f double d str3 s using conv, replace
post h (300) (40000) (2.9) (1e-40) (1.5) ("abcdef")
post h (-127.9) (-32767) (-2147483647) (3e38) (.b) ("ab")
post h (.c) (.z) (2147483647) (1e39) (-0.25) ("")
post h (100) (32740) (.a) (.) (1e300) ("xyz")
postclose h
use conv, clear
list
display "`: type b' `: type i' `: type l' `: type f' `: type d' `: type s' `: format s' `: format d'"
* Untyped names are float, or double with the double option.
postfile h x y using untyped, replace double
post h (1/3) (2)
postclose h
use untyped, clear
display "`: type x' `: type y' " %18.0g x[1]
* Blocks: with every(1) each post rewrites N in the file at once.
postfile h v using blocks, replace every(1)
count_in blocks.dta
post h (1)
count_in blocks.dta
post h (2)
count_in blocks.dta
postutil describe h
postclose h
postfile h v using blocks2, replace every(2)
post h (1)
count_in blocks2.dta
post h (2)
count_in blocks2.dta
post h (3)
count_in blocks2.dta
postclose h
count_in blocks2.dta
* A negative every() other than -1 makes blocks of one observation, the
* smallest integer too.
foreach e in -5 -2147483648 {
    postfile h v using blocks3, replace every(`e')
    post h (1)
    count_in blocks3.dta
    postclose h
}
* The file stays where it was opened when the working folder changes.
mkdir sub
postfile h v using moved, replace every(1)
post h (1)
cd sub
post h (2)
postclose h
cd ..
use moved, clear
display _N
capture confirm file sub/moved.dta
display _rc
* postutil.
postfile a x using pa, replace
postfile b y using pb, replace
postutil dir
postutil d a
postutil clear
postutil dir
capture noisily post a (1)
display _rc
foreach bad in "bogus" "clear now" "dir x" "" {
    capture noisily postutil `bad'
    display "postutil `bad': " _rc
}
* Errors of postfile.
local many
forvalues i = 1/5000 {
    local many `many' v`i'
}
foreach bad in "" "h.x v using e" "h _all using e" "h strL t using e" "h using e" "h a b a using e" "h a using e, every(0)" "h a using e, every(x)" "h a" "h a using conv" "h a using e, bogus" "h with using e" "h byte str12 using e" "h _n using e" "h (a) using e" {
    capture noisily postfile `bad'
    display "postfile `bad': " _rc
    capture postclose h
}
capture noisily postfile h `many' using e
display "5000 variables: " _rc
postfile h a using e, replace
capture noisily postfile h b using e2, replace
display _rc
postclose h
* Errors of post: each one writes what was complete and closes the postfile.
foreach bad in "h (1) (2)" "h" "h 1" "h (nosuch)" "h (1 +)" "nosuch (1)" {
    postfile h a using e, replace
    post h (1)
    capture noisily post `bad'
    display "post `bad': " _rc
    capture noisily post h (2)
    display _rc
    capture postclose h
    use e, clear
    display "observations in e: " _N
}
postfile h a using e, replace
capture noisily post h ("text")
display _rc
* The file must still be there, and be one this postfile can extend: its
* release, byte order, variables and record width.
postfile h a using gone, replace every(1)
erase gone.dta
capture noisily post h (1)
display _rc
capture noisily postutil describe h
display _rc
* Another file in its place: an older release, a wider record, another
* number of variables, and one like it (which is extended).
foreach how in release width variables same {
    drop _all
    quietly set obs 1
    gen `= cond("`how'" == "width", "double", "float")' a = 1
    if "`how'" == "variables" {
        gen b = 2
    }
    postfile h a using other, replace every(1)
    quietly save other, replace `= cond("`how'" == "release", "dtaformat(117)", "")'
    capture noisily post h (2)
    display "`how': " _rc
    capture postclose h
}
use other, clear
list
* Under version 6 expressions may stand bare.
postfile h a b using e, replace
version 6: post h 5 = 6
postclose h
use e, clear
list
