* In batch mode the menu commands show nothing: the note, and return code 0.
wmenu popout mine
display _rc
window menu append item sysmenu Summary "summarize"
display _rc
window menu track nosuch 1 1 left
display _rc
sysmenu
display _rc
printgr
display _rc
