do loops
display "back at the prompt"
program list
