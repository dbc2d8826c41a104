program define hello
   display   "hello   world"    1
  display `"two  "quoted"  words"'  
end
hello
program list hello
program define hello
program define empty
end
program list empty
program d
display "d runs"
end
d
program dro
display "dro runs"
end
dro
program outer, rclass
hello
d
end
outer
program list outer
program dir
program define x, rclass eclass
program define x, byable(foo)
program define 9bad
program define
program
program drop outer nothere
program drop d.sub
program drop
program drop _all extra
program drop outer
program list outer
program drop _all
program dir
program define p, properties(prop1 prop2)
display "p"
end
local pr : properties p
display "`pr'"
