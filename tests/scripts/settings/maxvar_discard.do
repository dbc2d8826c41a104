* set maxvar discards the estimation globals, r() and the programs loaded
* from ado-files; other globals and defined programs stay
global S_E_cmd "x"
global S_E_depv "y"
global keep "kept"
numlist "1/3"
program define mine
  display "mine runs"
end
adofromfile
program dir
set maxvar 6000
display "[$S_E_cmd] [$S_E_depv] [$keep] [`r(numlist)']"
mine
program dir
adofromfile
* the same when the limit asked for is the one in force
global S_E_cmd "x"
numlist "1/3"
program dir
set maxvar 6000
display "[$S_E_cmd] [$keep] [`r(numlist)']"
mine
program dir
