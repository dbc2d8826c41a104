*! graph from version 8 on: kept graphs are exported to image files, saved
*! as graph files and shown again from them; graphs themselves are drawn
*! with graph7 (and plot).
program graph
	version 8
	gettoken sub rest : 0, parse(" ,")
	if `"`sub'"' == "export" {
		_graph_export `rest'
		exit
	}
	if `"`sub'"' == "save" {
		_graph_save `rest'
		exit
	}
	if `"`sub'"' == "use" {
		_graph_use `rest'
		exit
	}
	if `"`sub'"' == "" {
		display as error "graph subcommand required"
		display as error "graphs are drawn with {bf:graph7} (and {bf:plot})"
		exit 198
	}
	display as error `"graph `sub' is not available; graphs are drawn with {bf:graph7} (and {bf:plot})"'
	exit 198
end

* The one file name of a subcommand, its quotes removed; 198 when there is
* none or more than one.
program _graph_onefile, sclass
	args what text
	gettoken file more : text, quotes
	if `"`file'"' == "" {
		display as error "`what' required"
		exit 198
	}
	if `"`more'"' != "" {
		display as error `"`=strtrim(`"`more'"')' invalid"'
		exit 198
	}
	sreturn local file `file'
end

program _graph_export
	syntax anything(everything) [, name(string) as(string) replace width(integer -1) height(integer -1) preview(string)]
	_graph_onefile "file name" `"`anything'"'
	local file `"`s(file)'"'
	local name = strtrim(`"`name'"')
	* The format: as() when given, else the file's extension.
	local ext
	local base = substr(`"`file'"', strrpos(`"`file'"', "/") + 1, .)
	if strpos(`"`base'"', ".") {
		local ext = strlower(substr(`"`base'"', strrpos(`"`base'"', ".") + 1, .))
	}
	local fmt = strlower(strtrim(`"`as'"'))
	if `"`fmt'"' == "" local fmt `"`ext'"'
	if `"`fmt'"' == "tiff" local fmt tif
	if `"`fmt'"' == "" {
		display as error `"could not tell the format of `file'; specify as()"'
		exit 198
	}
	if !inlist(`"`fmt'"', "png", "svg", "pdf", "eps", "ps", "tif") {
		if `"`as'"' != "" display as error `"as(`as') invalid; png, svg, pdf, eps, ps and tif are known"'
		else display as error `"exporting to .`ext' files is not possible; png, svg, pdf, eps, ps and tif are known"'
		exit 198
	}
	if `"`ext'"' == "" local file `"`file'.`fmt'"'
	* The unnamed graph is listed as "Graph": translate takes it by that name.
	local opts translator(Graph2`fmt') `replace'
	if `"`name'"' != "" local opts `"`opts' name(`name')"'
	if inlist("`fmt'", "png", "tif") {
		if `width' > 0 local opts `opts' width(`width')
		if `height' > 0 local opts `opts' height(`height')
	}
	* A TIFF picture of the Graph window inside an EPS file.
	local preview = strlower(strtrim(`"`preview'"'))
	if `"`preview'"' != "" {
		if "`fmt'" != "eps" {
			display as error "option preview() allowed only with EPS files"
			exit 198
		}
		if !inlist(`"`preview'"', "on", "off") {
			display as error "option preview() must be on or off"
			exit 198
		}
		local opts `opts' preview(`preview')
	}
	translate @Graph `"`file'"', `opts'
end

program _graph_save
	syntax anything(everything) [, replace]
	gettoken first rest : anything, quotes
	local name
	if `"`rest'"' != "" {
		local name `first'
		local anything `"`rest'"'
	}
	_graph_onefile "file name" `"`anything'"'
	local file `"`s(file)'"'
	if `"`name'"' != "" local name name(`name')
	_asis save `"`file'"', `replace' `name'
end

program _graph_use
	syntax anything(everything) [, name(string) replace]
	_graph_onefile "file name" `"`anything'"'
	local file `"`s(file)'"'
	local name = strtrim(`"`name'"')
	if `"`name'"' == "Graph" local name
	if `"`name'"' != "" {
		confirm name `name'
		* A kept graph of that name is replaced only with replace.
		if "`replace'" == "" {
			tempfile probe
			capture quietly translate @Graph `"`probe'.svg"', translator(Graph2svg) name(`name') replace
			local found = _rc == 0
			capture erase `"`probe'.svg"'
			if `found' {
				display as error "graph `name' already exists"
				exit 110
			}
		}
	}
	confirm file `"`file'"'
	kavu: _graph_file_version(kr_local("file"))
	if `gver' == 0 {
		display as error `"file `file' not Korva format"'
		exit 610
	}
	* A graph7 page (a file of version 8) holds the same drawing commands as
	* an as-is file: a copy marked as one is replayed as it was drawn. The
	* version-1 files of old releases are drawn on a graph7 page.
	local show `"`file'"'
	if `gver' == 8 {
		tempfile show
		quietly copy `"`file'"' `"`show'"'
		kavu: _graph_mark_asis(kr_local("show"))
	}
	* The graph that the file's drawing opens takes its name from the
	* current graph's name, which is set for the replay and put back after.
	local old `"`._Gr_Global.current_graph'"'
	capture ._Gr_Global.current_graph = "`name'"
	if _rc {
		._Gr_Global = .null.new
		._Gr_Global.Declare string current_graph = "`name'"
	}
	if `gver' >= 1 & `gver' <= 4 capture noisily graph7 using `"`file'"'
	else capture noisily _asis use `"`show'"'
	local rc = _rc
	._Gr_Global.current_graph = `"`old'"'
	exit `rc'
end

kavu

// The version of a graph file into the local gver: 0 when the file does
// not begin with the graph-file mark or is shorter than its 4-byte header
// (mark, version, byte order); an empty file reads as no text at all.
void _graph_file_version(string scalar file)
{
	real scalar fh
	string matrix s
	fh = _fopen(file, "r")
	if (fh < 0) {
		kr_local("gver", "0")
		return
	}
	s = fread(fh, 4)
	fclose(fh)
	if (rows(s) != 1 | cols(s) != 1) {
		kr_local("gver", "0")
		return
	}
	if (strlen(s) < 4) kr_local("gver", "0")
	else if (ascii(substr(s, 1, 1)) != 129 | ascii(substr(s, 2, 1)) != 132) kr_local("gver", "0")
	else kr_local("gver", strofreal(ascii(substr(s, 3, 1))))
}

// Marks a graph file as an as-is file (version 36).
void _graph_mark_asis(string scalar file)
{
	real scalar fh
	fh = fopen(file, "rw")
	fseek(fh, 2, -1)
	fwrite(fh, char(36))
	fclose(fh)
}

end
