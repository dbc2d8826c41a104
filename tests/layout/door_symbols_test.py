#!/usr/bin/env python3
"""The door's link check fails, naming the source, on an object of a folder
behind the door that calls a kernel routine the door does not define (a
bare prototype and call, which no include check sees) or that names a
variable of the kernel, even one of the door's own objects; calls of the
door and of the platform layer pass, and so do the folders the rule does
not name yet.

Usage: door_symbols_test.py [C++ COMPILER]"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, 'door_symbols.py')
CXX = sys.argv[1] if len(sys.argv) > 1 else 'c++'

failures = []


def expect(what, condition):
    if not condition:
        failures.append(what)


def compile_to(root, build, target, source, text):
    """Compiles text as source of the tree into the build folder, where a
    CMake target keeps its objects: BUILD/CMakeFiles/TARGET.dir/SOURCE.o."""
    path = os.path.join(root, source)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as out:
        out.write(text)
    obj = os.path.join(build, 'CMakeFiles', target + '.dir', source + '.o')
    os.makedirs(os.path.dirname(obj), exist_ok=True)
    subprocess.run([CXX, '-std=c++20', '-c', path, '-o', obj], check=True)


def run(root, build):
    done = subprocess.run([sys.executable, CHECK, root, build], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


with tempfile.TemporaryDirectory() as root:
    build = os.path.join(root, 'build')
    with open(os.path.join(root, 'floors.txt'), 'w', encoding='utf-8') as out:
        out.write('only ui/a ui/c : ui include/korva/host platform\n')
    compile_to(root, build, 'kernel', 'kernel/data/store.cpp',
               'int store_cells = 3;\nint store_count() { return store_cells; }\n')
    compile_to(root, build, 'kernel', 'kernel/host/dataset.cpp',
               'int store_count();\nint host_data_count() { return store_count(); }\nint host_kept = 1;\n')
    compile_to(root, build, 'kernel', 'platform/clock.cpp', 'long plat_now() { return 7; }\n')
    compile_to(root, build, 'gui', 'ui/b/helper.cpp',
               'int store_count();\nint ui_helper() { return store_count(); }\n')
    compile_to(root, build, 'gui', 'ui/a/view.cpp',
               'int host_data_count();\nlong plat_now();\nint ui_helper();\n'
               'inline int twice(int x) { return 2 * x; }\n'
               'int view_paint() { return twice(host_data_count()) + (int)plat_now() + ui_helper(); }\n')
    code, out = run(root, build)
    expect(f'calls of the door, the platform layer and the desktop pass: {code} {out}', code == 0 and out == '')

    # A bare prototype and call of the store, past the door.
    compile_to(root, build, 'gui', 'ui/a/sneak.cpp', 'int store_count();\nint sneak() { return store_count(); }\n')
    # A variable of the kernel, and one of the door's own objects.
    compile_to(root, build, 'gui', 'ui/c/peek.cpp',
               'extern int store_cells;\nextern int host_kept;\nint peek() { return store_cells + host_kept; }\n')
    code, out = run(root, build)
    expect('a call past the door is named with its source and the kernel object defining it',
           'ui/a/sneak.cpp: calls store_count(), defined by kernel/data/store.cpp;' in out)
    expect('a kernel variable is named', 'ui/c/peek.cpp: names the variable store_cells of kernel/data/store.cpp;' in out)
    expect('so is a variable of the door itself',
           'ui/c/peek.cpp: names the variable host_kept of kernel/host/dataset.cpp;' in out)
    expect(f'the check fails on them: {code}', code == 1)
    expect(f'a folder the rule does not name is not reported: {out}', 'ui/b/' not in out)
    expect(f'nothing else is reported: {out}', len([l for l in out.splitlines() if l.startswith('ui/')]) == 3)

    # The listing counts every kernel symbol a folder uses.
    done = subprocess.run([sys.executable, CHECK, root, build, '--list', 'ui'], capture_output=True, text=True)
    expect(f'the listing of all of ui counts its kernel symbols: {done.stdout}',
           '5 kernel symbols used, 2 of them variables; 2 defined outside kernel/host/ and platform/, '
           'in 1 kernel objects' in done.stdout)

for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
