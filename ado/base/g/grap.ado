*! grap: the abbreviation of graph from version 8 on.
program grap
	graph `0'
end
