#!/usr/bin/env python3
"""The resource-key check fails, naming the key and the file, on a key the
desktop looks up that no resource file defines, and on a key looked up as a
menu text that only the message texts define; it passes once the key is
there, and leaves the listed non-keys alone."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, 'resource_keys.py')


def run(root):
    done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as out:
        out.write(text)


failures = []


def expect(what, condition):
    if not condition:
        failures.append(what)


cases = [
    # (what, the source, the resource files, passes, named in the report)
    ('a table key without text', 'const char *k[] = {"TB_NEW_BUTTON"};', {}, False, 'TB_NEW_BUTTON'),
    ('a table key with text', 'const char *k[] = {"TB_NEW_BUTTON"};', {'ui_core': 'TB_NEW_BUTTON = New'}, True, ''),
    ('a menu key in the wrong kind', 'gui_text_menu("FILE_NEW_THING");', {'ui_ex': 'FILE_NEW_THING = x'}, False,
     'FILE_NEW_THING'),
    ('a menu key in its kind', 'gui_text_menu("FILE_NEW_THING");', {'menu': 'FILE_NEW_THING = x'}, True, ''),
    ('a kind named in the call', 'text_of("ui_core", "LBL_SOMETHING");', {'menu': 'LBL_SOMETHING = x'}, False,
     'LBL_SOMETHING'),
    ('a message box key', 'gui_msgbox_text("MSGBOX_SOMETHING_FMT");', {'ui_ex': 'MSGBOX_SOMETHING_FMT x {0}'}, True, ''),
    ('an environment variable', 'getenv("QT_QPA_PLATFORM");', {}, True, ''),
]
for what, source, files, passes, named in cases:
    with tempfile.TemporaryDirectory() as root:
        write(root, 'ui/win/w.cpp', source + '\n')
        for kind, text in files.items():
            write(root, f'ado/base/resource/{kind}.resource', '# texts\n' + text + '\n')
        rc, out = run(root)
        expect(f'{what}: exit {rc}', (rc == 0) == passes)
        expect(f'{what}: report {out!r}', named in out and (not named or 'ui/win/w.cpp' in out))

# A key the kernel's dialog layer hands on to a lookup elsewhere counts too.
with tempfile.TemporaryDirectory() as root:
    write(root, 'ui/win/w.cpp', '\n')
    write(root, 'kernel/dialogs/x.cpp', 'make_button(b, "PDIALOG_BTN_SOME_TIP");\n')
    write(root, 'ado/base/resource/ui_ex.resource', 'OTHER = x\n')
    rc, out = run(root)
    expect(f'a kernel table key: exit {rc}', rc != 0 and 'PDIALOG_BTN_SOME_TIP' in out and 'kernel/dialogs/x.cpp' in out)
    write(root, 'ado/base/resource/ui_ex.resource', 'PDIALOG_BTN_SOME_TIP = Some\n')
    rc, out = run(root)
    expect(f'a kernel table key with text: exit {rc}', rc == 0)

# A key the kernel's window layer looks up counts too.
with tempfile.TemporaryDirectory() as root:
    write(root, 'ui/win/w.cpp', '\n')
    write(root, 'kernel/winhost/x.cpp', 'l10n_ui_ex(0, "VIEWER_MSGBOX_GONE");\n')
    write(root, 'ado/base/resource/ui_ex.resource', 'OTHER = x\n')
    rc, out = run(root)
    expect('a kernel lookup without text', rc == 1 and 'VIEWER_MSGBOX_GONE' in out)

for f in failures:
    print('FAIL:', f)
sys.exit(1 if failures else 0)
