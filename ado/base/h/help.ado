*! help: a topic's help, shown as view help shows it (in the Viewer on the
*! desktop, in the Results on the terminal); F1 types "help advice".
program help
	view help `0'
end
