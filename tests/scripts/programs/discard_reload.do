* discard drops the programs loaded from ado-files, so that the next use
* loads the file again; programs defined at the prompt stay.
program define mine
    display "typed program"
end
greet
shell printf 'program define greet\n    display "second version"\nend\n' > greet.ado
greet
discard
greet
mine
discard now
set obs 2
generate x = 1
discard
list
