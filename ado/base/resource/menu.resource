# Menu captions of the desktop program (kind "menu"), by key. One
# "KEY = text" a line; "&" marks the item's access key.

# The Command window's context menu.
EDIT_UNDO = &Undo
EDIT_CUT = Cu&t
EDIT_COPY = &Copy
EDIT_PASTE = &Paste
EDIT_DELETE = &Delete
EDIT_SELECT_ALL = Select &All
POPUP_FONT = &Font...

# The window-preference submenus.
EDIT_PREFERENCES_LOAD_WIDESCREEN = &Widescreen Layout (default)
EDIT_PREFERENCES_LOAD_COMBINED = &Combined Layout
EDIT_PREFERENCES_LOAD_COMPACT = C&ompact Layout
EDIT_PREFERENCES_LOAD_1080P = &Presentation (1080p)
EDIT_PREFERENCES_LOAD_1024 = Presentation (&1024x768)
EDIT_PREFERENCES_LOAD_1024LG = Presentation (1024x768, &large text)
EDIT_PREFERENCES_LOAD_800 = Presentation (&800x600)
EDIT_PREFERENCES_SAVE_NEW_PREF = &New Preferences Set...
ITEM_NONE = (none)
