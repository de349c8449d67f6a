#!/usr/bin/env bash
# scripts/install.sh, run into throwaway folders: the bundles land where Linux
# hosts look, whole and identical to the build's, and the app's menu entry and
# icon where desktops look, the entry valid and starting the installed app; a
# second install replaces the first cleanly; --uninstall removes everything; bad
# arguments change nothing.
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
# The program a desktop entry's quoted Exec value starts: the entry's own escapes
# undone, then the quoting's.
exec_target() {
    sed -n 's/^Exec="\(.*\)"$/\1/p' "$1" | sed -e 's/\\\\/\\/g' -e 's/\\\(.\)/\1/g' -e 's/%%/%/g'
}
menu_entry_starts() { # share folder, bin folder
    local entry="$1/applications/orrelin.desktop"
    desktop-file-validate "$entry" &&
        grep -qx "Icon=orrelin" "$entry" &&
        [ "$(exec_target "$entry")" = "$2/orrelin" ] &&
        cmp "$repository/packaging/orrelin.svg" "$1/icons/hicolor/scalable/apps/orrelin.svg"
}
user_install() { env -u XDG_DATA_HOME HOME="$home" "$install" "$@"; }

# Quotes and spaces in the home folder's name test the entry's quoting.
home="$work/a \"home\" with \$ and spaces"
mkdir -p "$home"
check "per-user install succeeds" user_install --no-build
check "per-user install matches the build" installed_like_the_build "$home/.vst3" "$home/.lv2" "$home/.local/bin"
check "per-user menu entry and icon" menu_entry_starts "$home/.local/share" "$home/.local/bin"
check "a second install replaces the first" user_install --no-build
check "no staging folder is left behind" test -z "$(find "$home" -name '.Orrelin*' -o -name '.orrelin*')"
check "the second install matches the build" installed_like_the_build "$home/.vst3" "$home/.lv2" "$home/.local/bin"
check "uninstall succeeds" user_install --uninstall
check "uninstall leaves no file" nothing_left_in "$home"

data_home="$work/data"
check "per-user install into XDG_DATA_HOME succeeds" env XDG_DATA_HOME="$data_home" HOME="$home" "$install" --no-build
check "the menu entry and icon follow XDG_DATA_HOME" menu_entry_starts "$data_home" "$home/.local/bin"
check "uninstall from XDG_DATA_HOME succeeds" env XDG_DATA_HOME="$data_home" HOME="$home" "$install" --uninstall
check "uninstall from XDG_DATA_HOME leaves no file" nothing_left_in "$work/data"

prefix="$work/prefix"
check "install under a prefix succeeds" "$install" --no-build --prefix "$prefix"
check "the prefix holds lib/vst3, lib/lv2 and bin" installed_like_the_build "$prefix/lib/vst3" "$prefix/lib/lv2" "$prefix/bin"
check "the prefix holds the menu entry and icon in share" menu_entry_starts "$prefix/share" "$prefix/bin"
check "uninstall under the prefix succeeds" "$install" --uninstall --prefix "$prefix"
check "uninstall under the prefix leaves no file" nothing_left_in "$prefix"

untouched="$work/untouched"
mkdir -p "$untouched"
refused_with_a_reason() { # install.sh's arguments
    ! env -u XDG_DATA_HOME HOME="$untouched" "$install" --no-build "$@" >"$work/refused.log" 2>&1 &&
        grep -q "install.sh: " "$work/refused.log"
}
check "a relative prefix is refused" refused_with_a_reason --prefix relative/path
check "a prefix without a folder is refused" refused_with_a_reason --prefix
check "an unknown argument is refused" refused_with_a_reason --bogus
check "refused installs create nothing" nothing_left_in "$untouched"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
