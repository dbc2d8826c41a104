display "{hline 3}"
display 1
push display 9
#review
#review 2
   #delimit ;
#what
