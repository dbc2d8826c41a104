* An evaluation that stops (invokememoryerror() fails on its fifth call as
* an exhausted memory would) is reported as insufficient memory, 950, by
* every command that evaluates it: never as a Break, never as success.
program define prime
    forvalues i = 1/4 {
        quietly display invokememoryerror()
    }
end
program define tryif
    if invokememoryerror() {
        display "not reached"
    }
end
program define trywhile
    while invokememoryerror() {
        display "not reached"
        continue, break
    }
end
program define tryret, rclass
    return scalar a = invokememoryerror()
end
clear
set obs 3
generate x = 1
prime
capture noisily local z = invokememoryerror()
display "local z = number: " _rc
prime
capture local z = string(invokememoryerror())
display "local z = string: " _rc
prime
capture scalar s = invokememoryerror()
display "scalar: " _rc
prime
capture tryif
display "if: " _rc
prime
capture trywhile
display "while: " _rc
prime
capture tryret
display "return scalar: " _rc
prime
capture matrix q = invokememoryerror()
display "matrix, a number: " _rc
prime
capture matrix q = J(1, 1, invokememoryerror())
display "matrix, a matrix: " _rc
prime
capture mark m if invokememoryerror()
display "mark if: " _rc
prime
capture list if invokememoryerror()
display "list if: " _rc
prime
capture outsheet using out.csv if invokememoryerror(), replace
display "outsheet if: " _rc
prime
capture outfile using out.raw if invokememoryerror(), replace
display "outfile if: " _rc
matrix b = (2)
matrix colnames b = x
prime
capture matrix score sc = b if invokememoryerror()
display "matrix score if: " _rc
prime
capture generate y = invokememoryerror()
display "generate: " _rc
* a later call counts again from the first
display invokememoryerror()
