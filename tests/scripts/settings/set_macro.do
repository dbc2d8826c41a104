* the set macro function reads a setting's current value
display "`: set linesize'"
display "`: set pagesize'"
display "`: set level'"
display "`: set clevel'"
display "`: set dp'"
display "`: set logtype'"
display "`: set kavufavor'"
display "`: set virtual'"
display "`: set type'"
display "`: set adosize'"
display "`: set rmsg'"
display "`: set graphics'"
set level 99.5
set dp comma
display "`: set level'"
display "`: set dp'"
set dp period
* more gives the value set more holds (0 on, 1 off, or an old count), so
* that a value saved and given back to set more restores it
display "`: set more'"
local saved : set more
set more on
display "`: set more'"
set more `saved'
display "`: set more' " c(more)
set more 5
display "`: set more'"
set more off
* names are exact and nothing may follow
local x : set linesize extra
local x : set lines
local x : set
local x : set display linesize
local x : set log
