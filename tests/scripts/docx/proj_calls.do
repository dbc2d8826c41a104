* Projects through the Java project store: a new project and its file (not
* over an existing one), groups and files added (a path kept relative to
* the project's folder, or not), saved and opened again from its XML file,
* node kinds (0 a file, 1 a group, 2 the project), names, paths, levels,
* children, collapsing (the rows of a collapsed group's nodes go, and the
* rows after them move up), index paths both ways (33 levels name no
* node, nor a path to a hidden node), removing; the -1 answers of bad
* arguments and the two run-time errors of the index path.
kavu
h = _proj_new("Study", "study.kproj", 0)
h, _proj_new("Study", "study.kproj", 0), _proj_new(1, "x.kproj", 0), _proj_new("A", "", 0), _proj_open(5, 0), _proj_open("nosuch.kproj", 0)
g = _proj_add_node(h, 0, "Do-files", 1, "", -1, 0)
f1 = _proj_add_node(h, g, "clean", 0, "do/clean.do", -1, 1)
f2 = _proj_add_node(h, g, "model", 0, "/abs/model.do", 0, 1)
d = _proj_add_node(h, 0, "Data", 1, "", -1, 0)
g, f1, f2, d, _proj_get_size(h), _proj_get_list(h)
_proj_add_node(h, 2, "x", 0, "a.do", -1, 1), _proj_add_node(h, 0, "x", 2, "", -1, 0), _proj_add_node(h, 0, "x", 3, "", -1, 0), _proj_add_node(h, 0, 1, 1, "", -1, 0)
_proj_save(h, ""), _proj_save(99, "")
h2 = _proj_open("study.kproj", 0)
h2 != h, _proj_get_size(h2), _proj_get_node_type(h2, 0), _proj_get_node_type(h2, 1), _proj_get_node_type(h2, 2)
s = 0
_proj_get_node_name(h2, 2, s)
s
_proj_get_node_name(h2, 0, s)
s
_proj_get_node_path(h2, 3, 0, s)
s
_proj_get_node_path(h2, 3, 1, s)
s
_proj_get_node_path(h2, 2, 1, s)
s
_proj_get_node_pathisrel(h2, 3), _proj_get_node_pathisrel(h2, 2), _proj_get_node_level(h2, 3), _proj_get_node_children_no(h2, 1)
_proj_chg_node_collapsed(h2, 1), _proj_get_node_collapsed(h2, 1), _proj_get_list(h2), _proj_get_size(h2), _proj_chg_node_collapsed(h2, 3)
_proj_get_node_name(h2, 2, s)
s
_proj_get_listindex(h2, (0, 0)), _proj_get_listindex(h2, 1)
_proj_chg_node_collapsed(h2, 1), _proj_get_size(h2), _proj_get_node_type(h2, 3)
p = .
_proj_get_indexpath(h2, 3, p)
p
_proj_get_indexpath(h2, 0, p)
p
_proj_get_listindex(h2, (0, 1)), _proj_get_listindex(h2, (0 \ 1)), _proj_get_listindex(h2, J(1, 0, .)), _proj_get_listindex(h2, J(1, 33, 0)), _proj_get_listindex(h2, (5, 5)), _proj_get_listindex("h", (0, 1))
_proj_get_listindex(h2, (1, 2 \ 3, 4))
_proj_get_listindex(h2, ("a", "b"))
_proj_remove_node(h2, 1), _proj_get_size(h2), _proj_remove_node(h2, 0), _proj_get_node_name(h2, 9, s), _proj_get_node_level("x", 0)
_proj_open("study.kproj", 1) == h, _proj_open("study.kproj", 0) != h
end
