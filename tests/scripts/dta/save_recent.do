* a typed save joins the recent files; a save inside a do-file does not
set obs 2
generate x = _n
save typed
do inner
save typed, replace
save second
