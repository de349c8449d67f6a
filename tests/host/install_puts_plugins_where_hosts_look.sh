#!/usr/bin/env bash
# scripts/install.sh, run into throwaway folders: the bundles land where Linux
# hosts look, whole and identical to the build's; a second install replaces the
# first cleanly; --uninstall removes everything; bad arguments change nothing.
#
# Usage: install_puts_plugins_where_hosts_look.sh REPOSITORY BUILD_DIR
set -u
repository="$1"
export ORRELIN_BUILD_DIR="$2"
install="$repository/scripts/install.sh"
artefacts="$ORRELIN_BUILD_DIR/Orrelin_artefacts/Release"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checks=0
failures=0
check() { # description, then the command that must succeed
    local description="$1"
    shift
    checks=$((checks + 1))
    if ! "$@" >"$work/check.log" 2>&1; then
        echo "FAILED: $description"
        cat "$work/check.log"
        failures=$((failures + 1))
    fi
}
installed_like_the_build() { # VST3 folder, LV2 folder, bin folder
    diff -r "$artefacts/VST3/Orrelin.vst3" "$1/Orrelin.vst3" &&
        diff -r "$artefacts/LV2/Orrelin.lv2" "$2/Orrelin.lv2" &&
        cmp "$artefacts/Standalone/Orrelin" "$3/orrelin" &&
        "$3/orrelin-render" --list-programs | grep -q "12: Ghostly Tape Float"
}
nothing_left_in() { [ -z "$(find "$1" -mindepth 1 -not -type d)" ]; }

home="$work/home"
mkdir -p "$home"
check "per-user install succeeds" env HOME="$home" "$install" --no-build
check "per-user install matches the build" installed_like_the_build "$home/.vst3" "$home/.lv2" "$home/.local/bin"
check "a second install replaces the first" env HOME="$home" "$install" --no-build
check "no staging folder is left behind" test -z "$(find "$home" -name '.Orrelin*')"
check "the second install matches the build" installed_like_the_build "$home/.vst3" "$home/.lv2" "$home/.local/bin"
check "uninstall succeeds" env HOME="$home" "$install" --uninstall
check "uninstall leaves no file" nothing_left_in "$home"

prefix="$work/prefix"
check "install under a prefix succeeds" "$install" --no-build --prefix "$prefix"
check "the prefix holds lib/vst3, lib/lv2 and bin" installed_like_the_build "$prefix/lib/vst3" "$prefix/lib/lv2" "$prefix/bin"
check "uninstall under the prefix succeeds" "$install" --uninstall --prefix "$prefix"
check "uninstall under the prefix leaves no file" nothing_left_in "$prefix"

untouched="$work/untouched"
mkdir -p "$untouched"
refused_with_a_reason() { # install.sh's arguments
    ! env HOME="$untouched" "$install" --no-build "$@" >"$work/refused.log" 2>&1 &&
        grep -q "install.sh: " "$work/refused.log"
}
check "a relative prefix is refused" refused_with_a_reason --prefix relative/path
check "a prefix without a folder is refused" refused_with_a_reason --prefix
check "an unknown argument is refused" refused_with_a_reason --bogus
check "refused installs create nothing" nothing_left_in "$untouched"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
