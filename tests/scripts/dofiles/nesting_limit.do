global depth 0
do deep
display "do-files with a level of their own: $depth"
global n 0
run incdeep
display "units in all: $n"
