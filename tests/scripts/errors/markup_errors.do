* Error messages written as markup open in the error style, as the plain
* ones do: each case follows a result line, and the log shows the switch.
program define tnl
  syntax [, X(numlist max=1 >0 <10 integer) Names(namelist) Req(string)]
end
program define treq
  syntax , Req(string)
end
program define tnum
  syntax varlist(numeric)
end
program define taw
  syntax [aweight]
end
clear
set obs 2
generate a = 1
generate s = "x"
log using markup.kmcl, name(markup)
display "result"
capture noisily tnl, x(abc)
display "result"
capture noisily treq
display "result"
capture noisily tnum s
display "result"
capture noisily taw [fweight=a]
display "result"
capture noisily version 99
display "result"
capture noisily version 8, born(xx)
* A typed name refused by a namelist option is shown as typed.
display "result"
capture noisily tnl, names(ok {hline})
log close markup
