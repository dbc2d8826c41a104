global broken "started"
nosuchthing
global broken "finished"
