#!/usr/bin/env python3
"""Every interface text the desktop looks up by key is defined in the shipped
resource files (ado/base/resource/*.resource), so that no menu, toolbar,
message box, dialog or pane shows a raw key.

The keys are the string literals written as keys (upper-case words joined by
"_") of the desktop (ui/) and of the kernel's window and dialog layers.
Where the lookup names its kind (a menu text, a main-window text, a message
or dialog text), the key must be in that kind's file; a key in a table must
be in one of them. The literals that are not keys (environment variables,
macro names) are listed below with what they are.

    resource_keys.py ROOT
prints each key that has no text, with the files that look it up, and fails
when there is one."""
import glob
import os
import re
import sys

# String literals of ui/ that look like keys and are not.
NOT_KEYS = {
    'OMP_WAIT_POLICY', 'QT_QPA_PLATFORM', 'WAYLAND_DISPLAY', 'XDG_DATA_HOME',  # environment variables
    'S_FN',  # the dataset's file-name macro
    'UTF8_STRING',  # the name of an X property type
}

# String literals of the kernel's window and dialog layers that look like
# keys and are not.
KERNEL_NOT_KEYS = {
    'SYNCHRONOUS_ONLY',  # a statement word of the dialog definitions
    'S_GUICMD', 'S_SHELL',  # macro names
    'RESET_FILE_ASSOC',  # an argument of the file-association tool
}

# Lookups whose kind the function names.
KIND_OF_CALL = {
    'gui_text_menu': 'menu', 'gui_format_menu': 'menu', 'menu_text': 'menu',
    'gui_text_ui_core': 'ui_core', 'gui_format_ui_core': 'ui_core',
    'gui_text_ui_ex': 'ui_ex', 'gui_format_ui_ex': 'ui_ex', 'gui_msgbox_text': 'ui_ex',
}
KEY = r'[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+(?:\.WIN)?'
LITERAL = re.compile(r'"(' + KEY + r')"')
NAMED_CALL = re.compile(r'\b(' + '|'.join(KIND_OF_CALL) + r')\(\s*"(' + KEY + r')"')
KIND_CALL = re.compile(r'\b(?:text_of|Text|l10n_text|l10n_format)\(\s*"(menu|ui_core|ui_ex)",\s*"(' + KEY + r')"')
# The kernel's lookups of its message texts.
KERNEL_CALL = re.compile(r'\bl10n_(?:ui_ex|ui_ex_format)\(\s*\d+,\s*"(' + KEY + r')"')


def defined_keys(root):
    keys = {}
    for path in glob.glob(os.path.join(root, 'ado', 'base', 'resource', '*.resource')):
        kind = os.path.basename(path).split('.')[0]
        with open(path, encoding='utf-8', errors='replace') as f:
            for line in f:
                text = line.strip()
                if not text or text.startswith('#'):
                    continue
                keys.setdefault(re.split(r'[ =]', text, 1)[0], set()).add(kind)
    return keys


def sources(root, folder):
    for ext in ('cpp', 'h'):
        yield from glob.glob(os.path.join(root, folder, '**', '*.' + ext), recursive=True)


def main(root):
    keys = defined_keys(root)
    missing = {}

    def need(key, kinds, path):
        have = keys.get(key, set())
        if not (have & kinds if kinds else have):
            where = '/'.join(sorted(kinds)) if kinds else 'any'
            missing.setdefault((key, where), set()).add(os.path.relpath(path, root))

    every = {'menu', 'ui_core', 'ui_ex'}
    for path in sources(root, 'ui'):
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        typed = set()
        for m in NAMED_CALL.finditer(text):
            need(m.group(2), {KIND_OF_CALL[m.group(1)]}, path)
            typed.add(m.group(2))
        for m in KIND_CALL.finditer(text):
            need(m.group(2), {m.group(1)}, path)
            typed.add(m.group(2))
        for m in LITERAL.finditer(text):
            key = m.group(1)
            if key not in typed and key not in NOT_KEYS:
                need(key, every, path)
    for folder in ('kernel/winhost', 'kernel/dialogs'):
        for path in sources(root, folder):
            with open(path, encoding='utf-8', errors='replace') as f:
                text = f.read()
            typed = set()
            for m in KERNEL_CALL.finditer(text):
                need(m.group(1), {'ui_ex'}, path)
                typed.add(m.group(1))
            for m in KIND_CALL.finditer(text):
                need(m.group(2), {m.group(1)}, path)
                typed.add(m.group(2))
            # A key handed on to a lookup elsewhere (a tooltip's key, say).
            for m in LITERAL.finditer(text):
                key = m.group(1)
                if key not in typed and key not in KERNEL_NOT_KEYS:
                    need(key, every, path)
    for (key, where), paths in sorted(missing.items()):
        print(f'{key} ({where}): no text; looked up in {", ".join(sorted(paths))}')
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))))))
