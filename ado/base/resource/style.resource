# Texts of the graph-style lists (kind "style"): KEY = text.
DEFAULT = Default
CUSTOM = Custom
