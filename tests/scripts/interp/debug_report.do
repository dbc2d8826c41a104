* debug: the section words alone; each section on its own; a word that
* names no section prints nothing.
debug
debug sizes
debug term
debug obstest
debug basics
debug os
debug retvals
debug nosuch
debug Sizes
debug class, top sum type(2)
debug class, foo
