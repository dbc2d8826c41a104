* at a prompt the shell runs the rest of the line
!echo from the shell
display _rc
shell !echo through shell with its mark dropped
shell echo exit status && false
display "the session goes on"
