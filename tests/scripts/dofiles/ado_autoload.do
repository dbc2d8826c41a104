hello
display "hello.ado ran: loaded=[$loaded]"
lettered
display "lettered.ado ran: letter=[$letter]"
broken
display "broken.ado stopped at its failing line: broken=[$broken]"
nosuchado
viasysdir
sysdir set PERSONAL other
viasysdir
display "viasysdir.ado ran: other=[$other]"
greet a "b c"
greet again
