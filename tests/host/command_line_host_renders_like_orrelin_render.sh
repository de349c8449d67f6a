#!/usr/bin/env bash
# A command-line LV2 host renders a stereo 440 Hz tone through the built bundle
# with settings passed as control port values, and must render what
# orrelin-render renders with the same settings, within 1e-5 per sample:
# - lv2proc, settings as `-c SYMBOL:VALUE`;
# - lv2apply (lilv's own file processor, in lilv-utils), settings as `-c SYMBOL VALUE`;
# - FFmpeg's lv2 filter, settings as `c=SYMBOL=VALUE|...`, output as floats.
# The cases cover the port defaults (no setting at all), plain ranges, switches
# as 0 or 1 and choices as their plain index, negative values included, so that
# a port whose default, range or scale differs from the parameter's shows.
#
# Exits 77 (skipped) when lv2proc refuses a port of a kind it cannot connect.
#
# Usage: command_line_host_renders_like_orrelin_render.sh lv2proc|lv2apply|ffmpeg BUNDLE PLUGIN_URI ORRELIN_RENDER
set -u

host="$1"
bundle="$2"
uri="$3"
renderer="$4"
tolerance=1e-5
skipped=77
compare="$(dirname "${BASH_SOURCE[0]}")/../support/compare_sound_files.py"

case "$host" in
    lv2proc | lv2apply | ffmpeg) ;;
    *) echo "unknown host '$host': lv2proc, lv2apply or ffmpeg"; exit 1 ;;
esac
for tool in "$host" sox python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -d "$bundle" ] || { echo "no LV2 bundle at $bundle"; exit 1; }
# lilv takes only an absolute LV2_PATH.
bundle=$(cd "$bundle" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LV2_PATH
LV2_PATH="$(dirname "$bundle")"

# One second of a 440 Hz tone at -6 dBFS, stereo, 32-bit float at 48 kHz.
sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/tone.wav" synth 1 sine 440 gain -6

# Each case: parameter id=value pairs, given to the host and to the renderer alike.
cases=(
    ""
    "pitch_ratio=2 dry_wet=100"
    "pitch_ratio=0.5 dry_wet=100 sat_flavor=2 drive=60 auto_gain=0 semitone_snap=1 interpolation_cubic=0"
    "fine_detune=-30 input_trim_db=-6 env_mod_dest=2 env_to_mod=-70 drift_speed=2 feedback=80 fb_cross_x=0"
)

# lv2proc 0.5 connects audio and control ports only, and refuses any other
# port, even one marked lv2:connectionOptional (it looks for that mark on audio
# ports alone): it cannot host a plug-in with an atom port, such as the one
# that takes MIDI here. That is lv2proc's limit, so the test is skipped then.
skip_when_lv2proc_refuses_a_port() { # LOG
    local port
    port=$(sed -n "s/.*error: port '\(.*\)' has a port type this program does not understand.*/\1/p" "$1")
    [ -n "$port" ] || return 0
    echo "skipped: lv2proc hosts audio and control ports only, and refuses the plug-in's port '$port':"
    cat "$1"
    exit "$skipped"
}

# Renders INPUT into OUTPUT (32-bit float WAV) with the given settings;
# prints what the host printed when it fails or ignores a setting.
render_in_host() { # INPUT OUTPUT [ID=VALUE...]
    local input="$1" output="$2" log="$work/host.log"
    shift 2
    case "$host" in
        lv2proc)
            local controls=() setting
            for setting in "$@"; do controls+=(-c "${setting/=/:}"); done
            lv2proc "${controls[@]}" -i "$input" -o "$output" "$uri" >"$log" 2>&1 || {
                skip_when_lv2proc_refuses_a_port "$log"
                false
            }
            ;;
        lv2apply)
            local controls=() setting
            for setting in "$@"; do controls+=(-c "${setting%%=*}" "${setting#*=}"); done
            lv2apply "${controls[@]}" -i "$input" -o "$output" "$uri" >"$log" 2>&1
            ;;
        ffmpeg)
            # The filter's options are parsed twice: each colon of the URI is
            # escaped for both levels.
            local filter="lv2=p=${uri//:/\\\\:}"
            [ "$#" -eq 0 ] || filter+=":c=$(IFS='|'; echo "$*")"
            ffmpeg -nostdin -hide_banner -loglevel warning -y -i "$input" -af "$filter" -c:a pcm_f32le "$output" \
                >"$log" 2>&1 &&
                # FFmpeg passes over a control it does not find with a warning.
                ! grep -q "Unknown option" "$log"
            ;;
    esac
    local status=$?
    [ "$status" -eq 0 ] || { echo "$host failed:"; cat "$log"; }
    return "$status"
}

failures=0
for settings in "${cases[@]}"; do
    label="${settings:-the defaults}"
    # shellcheck disable=SC2086 # the settings are words
    render_in_host "$work/tone.wav" "$work/host.wav" $settings || { echo "$label: $host cannot render it"; failures=1; continue; }
    sets=()
    for setting in $settings; do sets+=(--set "$setting"); done
    "$renderer" --quiet --force --tail 0 "${sets[@]}" "$work/tone.wav" "$work/reference.wav" ||
        { echo "$label: orrelin-render failed"; failures=1; continue; }
    if result=$(python3 "$compare" "$work/reference.wav" "$work/host.wav" "$tolerance"); then
        echo "$label: $result"
    else
        echo "$label: $host renders otherwise than orrelin-render: $result"
        failures=1
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "$host renders as orrelin-render does in all ${#cases[@]} cases"
