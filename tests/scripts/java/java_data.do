* Java code reads and changes the current dataset through the Data natives;
* each change is shown beside what the commands see.
set obs 3
gen byte b = _n
gen int i = _n*1000
gen float f = _n/4
gen str3 s = "ab"
gen strL l = "x"
replace b = .c in 2
list
javacall com.korva.test.DataCalls show, classpath(korva-test.jar)
* storage types, names and formats; variables 0 and K + 1 are none
javacall com.korva.test.DataCalls types, classpath(korva-test.jar)
* 1.5 makes the byte variable float, 40000 the int one long; a bad
* observation or variable number is 198; "." is stored as missing
javacall com.korva.test.DataCalls store, classpath(korva-test.jar) args(1 1 1.5 2 1 40000 1 9 1 0 1 1 1 3 .)
foreach v in b i {
    local t : type `v'
    di "`v' is `t'"
}
list b i
* strings: a str3 variable widens for a longer text, a number is 109
javacall com.korva.test.DataCalls storestr, classpath(korva-test.jar) args(4 1 "longer text" 5 3 "a strL" 1 1 "x")
local t : type s
di "s is `t'"
list s l
* the varlist, if and in of the calling javacall
javacall com.korva.test.DataCalls parsed i f if b < 2 in 2/3, classpath(korva-test.jar)
javacall com.korva.test.DataCalls parsed if f >= ., classpath(korva-test.jar)
javacall com.korva.test.DataCalls parsed, classpath(korva-test.jar)
* three- and four-byte UTF-8 characters cross intact both ways; binary strL
javacall com.korva.test.DataCalls utf, classpath(korva-test.jar) args("€ and 😀")
di s[1] "|" l[1] "|" ustrlen(l[1])
* strL values reserved and written piece by piece; cells as the Results show them
format b %5.2f
javacall com.korva.test.DataCalls bytes, classpath(korva-test.jar)
list l in 3
* variables added, renamed, labelled, formatted and dropped
javacall com.korva.test.DataCalls vars, classpath(korva-test.jar)
di _N " " c(k)
foreach v of varlist _all {
    local t : type `v'
    local fm : format `v'
    di "`v' `t' `fm'"
}
local lab : variable label b
di "`lab'"
list jbyte js in 4
