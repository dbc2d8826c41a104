* timer: 100 stopwatches that start, stop, clear and list; a running timer
* is not counted again, and list leaves r(t#) and r(nt#).
timer list
timer on 1
timer on 1
timer off 1
timer off 1
timer on 1
timer off 1
timer on 100
timer off 100
timer list 1
display r(nt1) " " (r(t1) >= 0)
timer list
display r(nt100)
* list drops earlier results of the timers it lists
timer clear 1
timer list 1
display "[" r(nt1) "]  " r(nt100)
timer clear
timer list
display "[" r(nt100) "]"
* refusals
timer on
timer off
timer on 0
timer on 101
timer on 1 2
timer on x
timer on -1
timer start 1
timer
