#!/usr/bin/env bash
# Installs Orrelin where Linux hosts and shells look for it.
#
#   scripts/install.sh                 for you alone:
#                                        ~/.vst3/Orrelin.vst3, ~/.lv2/Orrelin.lv2,
#                                        ~/.local/bin/orrelin (the app) and ~/.local/bin/orrelin-render,
#                                        the app's menu entry and icon in ~/.local/share
#                                        (applications/orrelin.desktop, icons/hicolor/scalable/apps/orrelin.svg;
#                                        $XDG_DATA_HOME instead of ~/.local/share when it is set)
#   sudo scripts/install.sh --prefix /usr
#                                      for everyone: /usr/lib/vst3, /usr/lib/lv2, /usr/bin and /usr/share
#                                      (any PREFIX: PREFIX/lib/vst3, PREFIX/lib/lv2, PREFIX/bin, PREFIX/share)
#
# Options:
#   --prefix DIR   install under DIR instead of your home folder (DIR must be an absolute path)
#   --no-build     install what is already built instead of setting up and building first
#   --uninstall    remove what an install with the same --prefix put there
#   --help         print this help
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORRELIN_BUILD_DIR:-$root/build}"
artefacts="$build_dir/Orrelin_artefacts/Release"

# The comment block at the top of this file is the help.
usage() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "${BASH_SOURCE[0]}"; }
die() { echo "install.sh: $*" >&2; exit 1; }

prefix=""
build=yes
action=install
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix)
            [ $# -ge 2 ] || die "--prefix needs a folder"
            prefix="$2"
            shift 2 ;;
        --prefix=*)
            prefix="${1#--prefix=}"
            shift ;;
        --no-build) build=no; shift ;;
        --uninstall) action=uninstall; shift ;;
        --help) usage; exit 0 ;;
        *) die "unknown argument '$1' (see --help)" ;;
    esac
done

if [ -n "$prefix" ]; then
    case "$prefix" in
        /*) ;;
        *) die "--prefix must be an absolute path, not '$prefix'" ;;
    esac
    vst3_dir="$prefix/lib/vst3"
    lv2_dir="$prefix/lib/lv2"
    bin_dir="$prefix/bin"
    share_dir="$prefix/share"
else
    [ -n "${HOME:-}" ] || die "HOME is not set"
    vst3_dir="$HOME/.vst3"
    lv2_dir="$HOME/.lv2"
    bin_dir="$HOME/.local/bin"
    # Desktops read menu entries from XDG_DATA_HOME, which counts only as an absolute path.
    case "${XDG_DATA_HOME:-}" in
        /*) share_dir="$XDG_DATA_HOME" ;;
        *) share_dir="$HOME/.local/share" ;;
    esac
fi
applications_dir="$share_dir/applications"
icon_dir="$share_dir/icons/hicolor/scalable/apps"

if [ "$action" = uninstall ]; then
    rm -rf -- "$vst3_dir/Orrelin.vst3" "$lv2_dir/Orrelin.lv2"
    rm -f -- "$bin_dir/orrelin" "$bin_dir/orrelin-render"
    rm -f -- "$applications_dir/orrelin.desktop" "$icon_dir/orrelin.svg"
    echo "Removed Orrelin from $vst3_dir, $lv2_dir, $bin_dir, $applications_dir and $icon_dir"
    exit 0
fi

if [ "$build" = yes ]; then
    "$root/scripts/setup.sh"
    "$root/scripts/build.sh" --target Orrelin_VST3 Orrelin_LV2 Orrelin_Standalone orrelin-render
fi

vst3_bundle="$artefacts/VST3/Orrelin.vst3"
lv2_bundle="$artefacts/LV2/Orrelin.lv2"
app="$artefacts/Standalone/Orrelin"
renderer="$build_dir/tools/orrelin-render"
for built in "$vst3_bundle" "$lv2_bundle" "$app" "$renderer"; do
    [ -e "$built" ] || die "$built is missing: build first (drop --no-build)"
done

# Creates the folder or says plainly that it needs more rights.
writable_folder() {
    mkdir -p -- "$1" 2>/dev/null && [ -w "$1" ] || die "cannot write to $1 (a system-wide prefix needs sudo)"
}

# Copies the bundle beside its final place and swaps it in, so a host never sees
# half a bundle and an older one is replaced whole.
install_bundle() {
    local bundle="$1" folder="$2"
    local name staging
    name="$(basename -- "$bundle")"
    writable_folder "$folder"
    staging="$(mktemp -d "$folder/.$name.XXXXXX")"
    cp -R -- "$bundle/." "$staging/"
    chmod -R u+rwX,go+rX -- "$staging"
    rm -rf -- "${folder:?}/$name"
    mv -- "$staging" "$folder/$name"
}

# The Exec value that starts the program at path $1, quoted as a desktop entry
# quotes an argument (a home folder may hold spaces): the menu then starts this
# install even when the folder is not on the desktop session's PATH.
quoted_exec() {
    printf '"%s"' "$(printf '%s' "$1" | sed -e 's/%/%%/g' -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g')"
}

# The desktop entry with its Exec pointing at the installed app, swapped in whole.
install_desktop_entry() {
    local folder="$1" exec_value staging line
    exec_value="$(quoted_exec "$bin_dir/orrelin")"
    writable_folder "$folder"
    staging="$(mktemp "$folder/.orrelin.desktop.XXXXXX")"
    while IFS= read -r line; do
        case "$line" in
            Exec=*) printf 'Exec=%s\n' "$exec_value" ;;
            *) printf '%s\n' "$line" ;;
        esac
    done <"$root/packaging/orrelin.desktop" >"$staging"
    chmod 644 -- "$staging"
    mv -- "$staging" "$folder/orrelin.desktop"
}

install_bundle "$vst3_bundle" "$vst3_dir"
install_bundle "$lv2_bundle" "$lv2_dir"
writable_folder "$bin_dir"
install -m 755 -- "$app" "$bin_dir/orrelin"
install -m 755 -- "$renderer" "$bin_dir/orrelin-render"
install_desktop_entry "$applications_dir"
writable_folder "$icon_dir"
install -m 644 -- "$root/packaging/orrelin.svg" "$icon_dir/orrelin.svg"

echo "Installed Orrelin:"
echo "  VST3  $vst3_dir/Orrelin.vst3"
echo "  LV2   $lv2_dir/Orrelin.lv2"
echo "  app   $bin_dir/orrelin"
echo "  tool  $bin_dir/orrelin-render"
echo "  menu  $applications_dir/orrelin.desktop"
echo "  icon  $icon_dir/orrelin.svg"
case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) echo "Note: $bin_dir is not on your PATH yet; log in again or add it to PATH." ;;
esac
