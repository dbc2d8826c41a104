* The geometry and storage-order built-ins in Kavu mode
kavu
_geo_line_intersect((0, 0), (1, 1), (0, 1), (1, 0))
_geo_line_intersect((0, 0), (1, 1), (0, 1), (1, 2))
_geo_boxline_intersect((0, 0), (4, 2), (2, -10))
_geo_boxangle_intersect((0, 0), (4, 2), 90)
_geo_boxangle_intersect((0, 0), (4, 2), -90)
_geo_boxangle_intersect((0, 0), (4, 2), .)
_geo_ellipseangle_intersect((-2, -1), (2, 1), 0)
_geo_ellipseline_intersect2((-1, -1), (1, 1), (-2, 0), (2, 0))
_geo_boxline_intersect((0, 0), (4, 2), 3)
_geo_boxline_intersect((0, 0), (4, 2), (1, 2 \ 3, 4))
_geo_lineprop_nearpt((1, 2 \ 3, 4), (0, 0), (1, 0))
_geo_lineprop_nearpt((5 \ 5), (0 \ 0), (10 \ 0))
_geo_boxline_intersect((0, 0), (4, 2))
A = (1, 2, 3 \ 4, 5, 6)
_flopin(A)
A
_flopout(A)
A
S = ("a", "b", "c")
_flopout(S)
rows(S), cols(S)
_flopin(2, 3)
end
