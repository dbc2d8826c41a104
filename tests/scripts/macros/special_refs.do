* stored results in macro references
numlist "1/3 5(2)9"
display "`r(numlist)'"
display "[`r(nosuch)'] [`r()']"
set obs 3
generate x = _n / 3
_describe, short
display "N `r(N)', k `r(k)', width `r(width)'"
_label define yesno 0 "no" 1 "yes" -2 "odd"
_label list yesno
display "k=`r(k)' min=`r(min)' max=`r(max)'"
* no estimation results; s() holds nothing
display "[`e(cmd)'] [`e(b)'] [`e(N)'] [`s(name)']"
* a program reads what the commands it ran left in r()
program define showr
  numlist "10(10)30"
  display "inside: `r(numlist)' and [`return(numlist)']"
end
showr
* the rest of the innermost foreach list
foreach w in a b c {
  display `"`w': [`ferest()']"'
}
local L x  "y z"  w
foreach w of local L {
  display `"`w': [`ferest()']"'
}
foreach a in 1 2 {
  foreach b in p q r {
    display "`a'`b': [`ferest()']"
  }
  display "outer `a': [`ferest()']"
}
program define restof
  display "from a program: [`ferest()']"
end
foreach w in one two {
  restof
}
display "after the loops: [`ferest()']"
