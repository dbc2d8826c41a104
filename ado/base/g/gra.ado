*! gra: the abbreviation of graph from version 8 on.
program gra
	graph `0'
end
