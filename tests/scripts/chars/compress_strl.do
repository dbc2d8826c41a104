* compress over strL variables: values shared or coalesced, then str# when
* that takes less room; long or binary values keep the variable strL.
set obs 1000
generate strL s = "abc"
generate strL t = 3000*"y"
generate strL e = ""
generate strL u = "abc" if _n < 500
compress u
compress s t e
display "`: type s' `: type t' `: type e' `: type u' `: format s'"
display s[1000] "|" length(t[1]) "|" u[499] "|" u[500] "|"
drop _all
set obs 10
generate strL big = 3000*"z" + string(_n==1 | _n==3 | _n==5)
generate strL b = "x" + char(0) + "y"
generate strL c = string(_n>3) + string(_n>7)
compress big b c, nocoalesce
compress big b c
display "`: type big' `: type b' `: type c'"
display (big[1] == big[3]) (big[2] == big[10]) (big[1] != big[2]) length(big[5]) "|" c[1] c[5] c[9]
