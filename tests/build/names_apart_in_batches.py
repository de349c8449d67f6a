#!/usr/bin/env python3
"""A target's sources are compiled together in batches (cmake/CompileTogether.cmake),
so two of them may share a translation unit. A helper that two files of a target
both define at file level, in anonymous namespaces, then either fails to compile
or, worse, hides or overloads the other file's helper without a word. This check
lists every such name among the files of each target (not only of each batch
today: adding a file moves the others between batches), so that what is really
shared gets one home in a header and what is not gets a distinct name.

Usage: names_apart_in_batches.py BATCH_FILE...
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
INCLUDE = re.compile(r'#include "(.*)"')


def names_defined(path):
    """The names a file defines, each with how: two files may alias one type by
    one name (`using X = Y::X;`); any other second definition is a clash."""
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


def sources_by_target(batch_files):
    """Each batch lives in a folder named after its target."""
    targets = collections.defaultdict(set)
    for batch in map(pathlib.Path, batch_files):
        for line in batch.read_text().splitlines():
            match = INCLUDE.match(line)
            if match:
                targets[batch.parent.name].add((batch.parent / match.group(1)).resolve())
    return targets


def clashes_in(target, sources):
    owners = collections.defaultdict(list)
    ways = collections.defaultdict(set)
    for source in sorted(sources):
        for name, way in names_defined(source).items():
            owners[name].append(source.name)
            ways[name].add(way)
    return [f'{target}: {name} is defined in {", ".join(owners[name])}'
            for name in sorted(owners) if len(owners[name]) > 1 and len(ways[name]) > 1]


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    targets = sources_by_target(sys.argv[1:])
    clashes = [clash for target in sorted(targets) for clash in clashes_in(target, targets[target])]
    for clash in clashes:
        print(clash)
    if clashes:
        print('Give what is shared one home in a header, and a distinct name to what is not.')
        return 1
    print(f'no name defined twice in the sources of any of {len(targets)} targets')
    return 0


if __name__ == '__main__':
    sys.exit(main())
