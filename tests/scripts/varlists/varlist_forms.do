* Variable lists: full names, abbreviations, wildcards and ranges, and
* their errors, as a program's syntax command reads them.
set obs 3
generate alpha = 1
generate beta = 2
generate gamma = 3
generate alpha2 = 4
generate str5 name = "n"
program show
    syntax varlist
    display "`varlist'"
end
show alpha
show bet
show alp
show a*
show *a
show b?ta
show *l*a*
show alpha-gamma
show be-ga
show gamma-alpha
show alpha - beta
show beta-
show nosuch
show z*
show _all
show name alpha name
show al~2
show a~
set varabbrev off
show bet
show beta
set varabbrev on
show alpha-alpha
show a~*
show a* - beta
* With an optional list and nothing typed, every variable.
program opt
    syntax [varlist]
    display "`varlist'"
end
opt
opt gamma
show
