do loops
display "back at the prompt"
do early_exit
display "after the early exit"
program list
