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
