*! Run when a class name is typed as a command: the class's marker
*! program hands its name here, and the name is a class, not a command.
program _a_cls_msg
	version 15.1
	args name
	display as text `"`name' is a class"'
end
