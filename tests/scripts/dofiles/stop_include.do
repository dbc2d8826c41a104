do failing, nostop
do failing
do failing, stop
do exits
do shares
display "after do: shared=[`shared']"
include shares
display "after include: shared=[`shared'] nolevel=[`nolevel']"
include shares extra
do failing, bogus
run failing
display "after run"
include fromado
include fromado, adopath
display "fromado=[`fromado']"
exit
display "not run: exit ended the session"
