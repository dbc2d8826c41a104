*! gr: the abbreviation of graph from version 8 on.
program gr
	graph `0'
end
