#!/usr/bin/env python3
"""The link check of the floors (cmake/korva_floors.cmake, the function the
build uses) fails the build of a fixture tree on every way a low floor can
reach a higher one: each form of include that the text check was once blind
to, and a bare prototype with its call, with the name used, the file that
uses it and the area that defines it; and it passes the same tree without
them.  The include forms that the text check reads are also named by it.

Usage: link_floors_test.py [--cmake CMAKE] [--cxx COMPILER] [--generator NAME]"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TEXT_CHECK = os.path.join(HERE, 'include_floors.py')

RULES = ('check low mid high\n'
         'floor 1 low\nfloor 2 mid/a mid/b\nfloor 3 high\n'
         'order mid/a mid/b\n')
# A tower that keeps its floors: each area calls the one below it.
TOWER = {
    'low/base.h': '#pragma once\nint low_base();\n',
    'low/base.cpp': '#include "low/base.h"\nint low_base() { return 1; }\n',
    'mid/a/a.h': '#pragma once\nint mid_a();\n',
    'mid/a/a.cpp': '#include "mid/a/a.h"\n#include "low/base.h"\nint mid_a() { return low_base() + 1; }\n',
    'mid/b/b.h': '#pragma once\nint mid_b();\n',
    'mid/b/b.cpp': '#include "mid/b/b.h"\n#include "mid/a/a.h"\nint mid_b() { return mid_a() + 1; }\n',
    'high/high.h': '#pragma once\nint high_call();\n',
    'high/high.cpp': '#include "high/high.h"\n#include "mid/b/b.h"\nint high_call() { return mid_b() + 1; }\n',
}

# (case, files added to the tower, the area whose link fails, the file the
# failure names, the name it names, whether the text check names the file
# too)
CASES = [
    ('angle', {'low/up.cpp': '#include <high/high.h>\nint up() { return high_call(); }\n'},
     'low', 'low/up.cpp', 'high_call()', True),
    ('macro', {'low/up.cpp': '#define UPSTAIRS "high/high.h"\n#include UPSTAIRS\n'
                             'int up() { return high_call(); }\n'},
     'low', 'low/up.cpp', 'high_call()', True),
    ('dotdot', {'low/up.cpp': '#include "low/../high/high.h"\nint up() { return high_call(); }\n'},
     'low', 'low/up.cpp', 'high_call()', True),
    ('comment', {'low/up.cpp': '#include /* the floor above */ "high/high.h"\n'
                               'int up() { return high_call(); }\n'},
     'low', 'low/up.cpp', 'high_call()', True),
    ('continued', {'low/up.cpp': '#include \\\n"high/high.h"\nint up() { return high_call(); }\n'},
     'low', 'low/up.cpp', 'high_call()', True),
    ('import', {'low/up.cpp': '#import "high/high.h"\nint up() { return high_call(); }\n'},
     'low', 'low/up.cpp', 'high_call()', True),
    ('inl', {'low/up.inl': '#include "high/high.h"\ninline int up_inline() { return high_call(); }\n',
             'low/up.cpp': '#include "low/up.inl"\nint up() { return up_inline(); }\n'},
     'low', 'low/up.cpp', 'high_call()', True),
    ('bench', {'bench/util.h': '#pragma once\n#include "high/high.h"\n'
                               'inline int bench_call() { return high_call(); }\n',
               'low/up.cpp': '#include "bench/util.h"\nint up() { return bench_call(); }\n'},
     'low', 'low/up.cpp', 'high_call()', True),
    ('prototype', {'low/up.cpp': 'int high_call();\nint up() { return high_call(); }\n'},
     'low', 'low/up.cpp', 'high_call()', False),
    # Against the order of one floor, and a variable rather than a call.
    ('order', {'mid/a/up.cpp': 'int mid_b();\nint up() { return mid_b(); }\n'},
     'mid/a', 'mid/a/up.cpp', 'mid_b()', False),
    ('variable', {'high/level.cpp': 'int high_level = 3;\n',
                  'low/up.cpp': 'extern int high_level;\nint up() { return high_level; }\n'},
     'low', 'low/up.cpp', 'high_level', False),
]


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as out:
            out.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--cmake', default=shutil.which('cmake') or 'cmake')
    parser.add_argument('--cxx', default=None)
    parser.add_argument('--generator', default='Ninja' if shutil.which('ninja') else 'Unix Makefiles')
    args = parser.parse_args()

    failures = []

    def expect(what, condition):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as top:
        src = os.path.join(top, 'src')
        names = ['kept'] + [case[0] for case in CASES]
        write(os.path.join(src, 'kept'), {**TOWER, 'floors.txt': RULES})
        for name, files, *_ in CASES:
            write(os.path.join(src, name), {**TOWER, 'floors.txt': RULES, **files})
        # One project, a tower of floors per case, each built by the
        # function the kernel's build uses.
        write(src, {'CMakeLists.txt': (
            'cmake_minimum_required(VERSION 3.22)\n'
            'project(floors_fixture CXX)\n'
            f'include({os.path.join(ROOT, "cmake", "korva_floors.cmake")})\n'
            f'foreach(case {" ".join(names)})\n'
            '  add_library(${case}_flags INTERFACE)\n'
            '  target_include_directories(${case}_flags INTERFACE ${CMAKE_SOURCE_DIR}/${case})\n'
            '  file(GLOB_RECURSE sources ${CMAKE_SOURCE_DIR}/${case}/*.cpp)\n'
            '  korva_floors(PREFIX ${case} ROOT ${CMAKE_SOURCE_DIR}/${case}\n'
            '    RULES ${CMAKE_SOURCE_DIR}/${case}/floors.txt BASE ${case}_flags SOURCES ${sources})\n'
            'endforeach()\n')})
        build = os.path.join(top, 'build')
        configure = [args.cmake, '-S', src, '-B', build, '-G', args.generator]
        if args.cxx:
            configure.append(f'-DCMAKE_CXX_COMPILER={args.cxx}')
        done = subprocess.run(configure, capture_output=True, text=True)
        if done.returncode != 0:
            print('FAILED: the fixture does not configure:', done.stdout[-3000:], done.stderr[-3000:])
            return 1

        def build_floors(name):
            keep_going = ['-k', '0'] if args.generator == 'Ninja' else ['-k']
            done = subprocess.run([args.cmake, '--build', build, '--target', f'{name}_floors', '--parallel', '4',
                                   '--'] + keep_going, capture_output=True, text=True)
            return done.returncode, done.stdout + done.stderr

        code, out = build_floors('kept')
        expect(f'a tower that keeps its floors links floor by floor: {out[-3000:]}', code == 0)
        code, out = run_text_check(os.path.join(src, 'kept'))
        expect(f'the text check passes it too: {out}', code == 0)

        for name, _, area, user, used, text_sees in CASES:
            code, out = build_floors(name)
            expect(f'{name}: the build fails', code != 0)
            floor = {'low': 1, 'mid/a': 2, 'mid/b': 2, 'high': 3}[area]
            owner = 'high (floor 3)' if used != 'mid_b()' else 'mid/b (floor 2)'
            expect(f'{name}: the failure names the area, the file and the name used:\n{out[-3000:]}',
                   f'{area} (floor {floor}) does not link alone with the areas below it:' in out
                   and f'  {user} uses, of {owner}: {used}' in out)
            # The floors below the one that reaches up still link.
            if area == 'mid/a':
                expect(f'{name}: the floor below still links', 'low_alone' not in failed_targets(out))
            if text_sees:
                code, out = run_text_check(os.path.join(src, name))
                expect(f'{name}: the text check names the file as well: {out}',
                       code == 1 and any(line.startswith(user + ':') or line.startswith('low/up.inl:')
                                         for line in out.splitlines()))

    for failure in failures:
        print('FAILED:', failure)
    return 1 if failures else 0


def failed_targets(out):
    return ' '.join(line for line in out.splitlines() if line.startswith('FAILED:'))


def run_text_check(root):
    done = subprocess.run([sys.executable, TEXT_CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout


if __name__ == '__main__':
    sys.exit(main())
