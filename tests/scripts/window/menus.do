* The user-menu table on a host without menus: popups, track, CHECK items
* and their macros, delete, the full table of 2,500 entries and clear.
wmenu popout tools
wmenu popup pop
capture noisily wmenu track tools 10 10 left
display _rc
capture noisily wmenu track pop 10 10 top
display _rc
capture noisily wmenu track pop ten 10 left
display _rc
wmenu track pop 10 10 center
capture noisily wmenu set pop
display _rc
capture noisily wmenu append item nosuch Label "display 1"
display _rc
global opt 1
wmenu append item tools Option "CHECK opt"
display "$opt"
global other 0
wmenu append item tools Other "CHECK other"
display "$other"
capture noisily wmenu append item tools Label "display 1" extra
display _rc
capture noisily wmenu frobnicate
display _rc
* Without a main window refresh, set and printgr change nothing and succeed.
capture noisily wmenu refresh
display _rc
capture noisily wmenu set sysmenu
display _rc
capture noisily printgr
display _rc
wmenu delete pop
capture noisily wmenu track pop 10 10 left
display _rc
forvalues i = 1/2499 {
    quietly wmenu popout m`i'
}
capture noisily wmenu popout one_more
display _rc
capture noisily wmenu append item tools Late "display 2"
display _rc
wmenu clear
capture noisily wmenu popout again
display _rc
