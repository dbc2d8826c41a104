* Java code reads and sets macros, scalars, r(), e(), s(), c() values and
* characteristics; the commands see the same values.
set obs 2
gen v = _n
local loc "a local"
javacall com.korva.test.GlobalCalls set, classpath(korva-test.jar)
di "$gm"
return list
ereturn list
sreturn list
scalar list
char list
javacall com.korva.test.GlobalCalls get, classpath(korva-test.jar)
* a program's pending return() results become its r()
program define jpend, rclass
    javacall com.korva.test.GlobalCalls pending, classpath(korva-test.jar)
end
jpend
return list
