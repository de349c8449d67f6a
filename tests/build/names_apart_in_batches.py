#!/usr/bin/env python3
"""Sources of one folder are compiled together in batches (cmake/CompileTogether.cmake),
so two of them share a translation unit. A helper that two files of a folder both
define at file level, in anonymous namespaces, then either fails to compile or,
worse, hides or overloads the other file's helper without a word. This check lists
every such name, so that what is really shared gets one home in a header and what
is not gets a distinct name.

Usage: names_apart_in_batches.py SOURCE_ROOT FOLDER...
"""
import collections
import pathlib
import re
import sys

# File-level definitions as this code base writes them: at the start of a line,
# inside namespaces that are not indented.
DEFINITIONS = [
    re.compile(r'^(?:static\s+|inline\s+|constexpr\s+|template\s*<[^>]*>\s*)*[\w:<>,*&\s]+?[\s*&](\w+)\s*\('),
    re.compile(r'^(?:static\s+)?(?:inline\s+)?constexpr\s+[\w:<>,\s]+?\s(\w+)\s*(?:=|\{|\[)'),
    re.compile(r'^(?:static\s+)?const\s+[\w:<>,]+\s+(\w+)\s*(?:=|\{)'),
    re.compile(r'^(?:struct|class)\s+(\w+)\b(?!\s*;)'),
    re.compile(r'^using\s+(\w+)\s*='),
    re.compile(r'^enum\s+(?:class\s+)?(\w+)'),
]
# Overloads on distinct types by design, and macro-made names.
ALLOWED = {'PrintTo', 'TEST', 'TEST_F', 'TEST_P', 'TYPED_TEST', 'INSTANTIATE_TEST_SUITE_P', 'main'}


def names_defined(path):
    """The names a file defines, each with how it defines it when that is an
    alias: two files may alias one type by one name (`using X = Y::X;`)."""
    names = {}
    for line in path.read_text(errors='replace').splitlines():
        if not line or line[0] in ' \t#/{}':
            continue
        for pattern in DEFINITIONS:
            match = pattern.match(line)
            if match and match.group(1) not in ALLOWED:
                names[match.group(1)] = line.strip() if line.startswith('using ') else path.name
                break
    return names


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1])
    clashes = []
    for folder in sys.argv[2:]:
        owners = collections.defaultdict(list)
        ways = collections.defaultdict(set)
        for source in sorted((root / folder).glob('*.cpp')):
            for name, way in names_defined(source).items():
                owners[name].append(source.name)
                ways[name].add(way)
        clashes += [f'{folder}: {name} is defined in {", ".join(owners[name])}'
                    for name in sorted(owners) if len(owners[name]) > 1 and len(ways[name]) > 1]
    for clash in clashes:
        print(clash)
    if clashes:
        print('Give what is shared one home in a header, and a distinct name to what is not.')
        return 1
    print(f'no name defined twice in {len(sys.argv) - 2} folders')
    return 0


if __name__ == '__main__':
    sys.exit(main())
