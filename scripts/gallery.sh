#!/usr/bin/env bash
# Renders every factory program over a short test phrase that it generates
# (plucked notes, a held chord, a percussive burst: 6 s) and writes, for the dry
# phrase and for each program, an Ogg Vorbis file and a spectrogram PNG into
# docs/gallery/. It then rewrites the gallery table in README.md between the
# "gallery:start" and "gallery:end" markers. Everything is seeded: running it
# again gives the same files.
#
# Usage: scripts/gallery.sh [--no-build]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORRELIN_BUILD_DIR:-$root/build}"
renderer="$build_dir/tools/orrelin-render"
gallery="$root/docs/gallery"
readme="$root/README.md"
rate=48000

die() { echo "gallery.sh: $*" >&2; exit 1; }

case "${1:-}" in
    "") "$root/scripts/setup.sh"; "$root/scripts/build.sh" --target orrelin-render ;;
    --no-build) ;;
    *) die "unknown argument '$1' (the only option is --no-build)" ;;
esac
command -v sox >/dev/null || die "sox is missing (scripts/setup.sh installs it)"
[ -x "$renderer" ] || die "$renderer is missing: run without --no-build"
grep -q '^<!-- gallery:start -->$' "$readme" && grep -q '^<!-- gallery:end -->$' "$readme" ||
    die "README.md lacks the gallery:start and gallery:end markers"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# sox -R: fixed seeds for the pluck and noise generators and for Ogg serial numbers.
synth() { sox -R -n -r "$rate" -c 1 "$@"; }

make_phrase() {
    local notes=(-12 -9 -5 0 -5 -9) i=0
    for semitones in "${notes[@]}"; do
        i=$((i + 1))
        synth "$work/pluck$i.wav" synth 0.4 pluck "%$semitones" lowpass 1500 fade 0 0.4 0.15 gain -n -6
    done
    # Triangle waves have odd harmonics only, so shifted copies show as new lines.
    for semitones in -9 -5 0; do
        synth "$work/chord$semitones.wav" synth 2.4 triangle "%$semitones" fade 0.08 2.4 0.5
    done
    sox -m "$work"/chord*.wav "$work/chord.wav" gain -n -14
    synth "$work/burst.wav" synth 0.25 whitenoise fade 0.001 0.25 0.24 gain -12 highpass 800 gain -n -8 pad 0 0.95
    sox "$work"/pluck{1,2,3,4,5,6}.wav "$work/chord.wav" "$work/burst.wav" -b 32 -e floating-point "$work/phrase.wav" channels 2
}

# A C major scale, C4 to C5, 300 ms a note, as a sawtooth: the melody for the harmony.
make_melody() {
    local i=0
    for semitones in -9 -7 -5 -4 -2 0 2 3; do
        i=$((i + 1))
        synth "$work/step$i.wav" synth 0.3 sawtooth "%$semitones" gain -6 lowpass 3000 fade 0.005 0.3 0.01 gain -n -10
    done
    sox "$work"/step{1,2,3,4,5,6,7,8}.wav -b 32 -e floating-point "$work/melody.wav" channels 2 pad 0.2 1
}

# A file-name slug: "03: Cascading Octave Shimmer" -> "03-cascading-octave-shimmer".
slug() { printf '%s' "$1" | tr '[:upper:]' '[:lower:]' | tr -c 'a-z0-9' '-' | tr -s '-' | sed 's/-$//'; }

# The sound and the picture of one rendered file.
publish() { # rendered wav, file stem, title
    sox -V1 -R "$1" -C 1 "$gallery/$2.ogg"
    sox -V1 "$1" -n remix - rate 4k spectrogram -x 560 -y 257 -z 80 -t "$3" -c "" -o "$gallery/$2.png"
}

# Markdown-safe table cell text.
cell() { printf '%s' "$1" | sed 's/|/\\|/g'; }

table_row() { # name, category, description, file stem
    local alt
    alt="$(cell "$1") spectrogram"
    printf '| %s | %s | %s | <img src="docs/gallery/%s.png" width="360" alt="%s"> | [listen](docs/gallery/%s.ogg) |\n' \
        "$(cell "$1")" "$(cell "$2")" "$(cell "$3")" "$4" "$alt" "$4"
}

make_phrase
mkdir -p "$gallery"
find "$gallery" -maxdepth 1 \( -name '*.ogg' -o -name '*.png' \) -delete

table="$work/table.md"
{
    echo "| Program | Category | Description | Spectrogram (0 to 2 kHz) | Audio |"
    echo "|---|---|---|---|---|"
} >"$table"

publish "$work/phrase.wav" "00-dry-test-phrase" "Dry test phrase"
table_row "Dry test phrase" "-" "The input every program below plays: plucked notes, a held chord, a noise burst." \
    "00-dry-test-phrase" >>"$table"

programs="$work/programs.txt"
"$renderer" --list-programs | awk -F '  +' 'NR > 1 && $3 != "User" { print $1 "\t" $2 "\t" $3 "\t" $4 }' >"$programs"
[ "$(wc -l <"$programs")" -eq 12 ] || die "expected 12 programs from $renderer --list-programs"

while IFS=$'\t' read -r number name category description; do
    stem="$(slug "$name")"
    "$renderer" --quiet --program "$number" "$work/phrase.wav" "$work/$stem.wav"
    publish "$work/$stem.wav" "$stem" "$name"
    table_row "$name" "$category" "$description" "$stem" >>"$table"
done <"$programs"

make_melody
"$renderer" --quiet --program 1 --set harmony_mode=Scale --set harmony_key=C --set harmony_scale=Major \
    --set harmony_interval=2 --set fine_detune=0 "$work/melody.wav" "$work/harmony.wav"
publish "$work/harmony.wav" "13-harmony-third-above-in-c-major" "Harmony: a third above in C major"
table_row "Harmony: a third above in C major" "Harmony" \
    "Init with harmony in C major, +2 steps: a rising C major scale gets the diatonic third above each note, E F G A B C D E, a major or a minor third as the key has it." \
    "13-harmony-third-above-in-c-major" >>"$table"

# Replace the lines between the markers with the new table.
awk -v table="$table" '
    /^<!-- gallery:end -->$/ { skipping = 0 }
    !skipping { print }
    /^<!-- gallery:start -->$/ { while ((getline line < table) > 0) print line; skipping = 1 }
' "$readme" >"$work/README.md"
cat "$work/README.md" >"$readme"

echo "Wrote $(find "$gallery" -maxdepth 1 -type f | wc -l) files ($(du -sh "$gallery" | cut -f1)) into docs/gallery and the table into README.md"
