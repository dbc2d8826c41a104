* on/off settings: exact words only, abbreviations of the setting word
set r on
display c(rmsg)
set rmsg off
set rmsg maybe
set rmsg
set rmsg ON
set varabbrev off, perm
display c(varabbrev)
* numbers with bounds
set li 100
display c(linesize)
set linesize 30
set linesize 256
set linesize 10x
set linesize 100 more
set pagesize 32001
set pagesize -1
set update_interval 101
set update_interval 30
* confidence levels
set l 90
display c(level)
set level 99.5
display "`: set level'"
set level 5
set level
* choices
set dp com
display 1234.5
set dp pe
set dp co
set dp period
display 1234.5
set logtype t
display "`: set logtype'"
set logtype x
set emptycells keep
set emptycells maybe
set output informa
set output error
display "hidden"
display as error "shown"
set output proc
display "shown again"
set kavufavor spe
set kavufavor speed
display "`: set kavufavor'"
* the obsolete memory setting parses sizes and changes nothing
set memory 1g
set memory 512m, permanently
set memory 0
set memory 1.5m
set memory + 10k
set memory 99999999999g
