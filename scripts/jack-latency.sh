#!/usr/bin/env bash
# Measures with jack_iodelay the round trip through the standalone app on a
# private JACK server with the dummy backend, at 48 kHz and 64, 128 and 256
# frames a period, and prints the table the README gives:
# - JACK alone: jack_iodelay's output looped straight to its input;
# - the dry sound: through the app with Dry/Wet at 0;
# - the shifted voice: through the app all wet at pitch ratio 1, the clean
#   program otherwise.
# Builds the app and orrelin-render first if they are missing.
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORRELIN_BUILD_DIR:-$root/build}"
app="$build_dir/Orrelin_artefacts/Release/Standalone/Orrelin"
renderer="$build_dir/tools/orrelin-render"

[ -x "$app" ] && [ -x "$renderer" ] || "$root/scripts/build.sh" --target Orrelin_Standalone orrelin-render || exit 1
for tool in xvfb-run jack_lsp jack_connect jack_iodelay stdbuf; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
# shellcheck source=../tests/support/private_jack.sh
. "$root/tests/support/private_jack.sh"
# shellcheck source=../tests/support/app_on_jack.sh
. "$root/tests/support/app_on_jack.sh"
trap 'stop_app; stop_jackd_and_clean_up' EXIT

"$renderer" --quiet --force --program 1 --set dry_wet=0 --save-state "$work/dry.bin" || exit 1
"$renderer" --quiet --force --program 1 --set dry_wet=100 --set fine_detune=0 --set pitch_rand=0 \
    --set lc_drift=0 --save-state "$work/wet.bin" || exit 1

# The round trip in frames that jack_iodelay settles on within two seconds, from
# its output through FIRST_PORT and LAST_PORT (the app's in and out) back to its
# input, or straight back without them.
round_trip() { # [FIRST_PORT LAST_PORT]
    stdbuf -oL jack_iodelay >"$work/iodelay.log" 2>&1 &
    local iodelay=$!
    wait_for_port jack_delay:out || { echo "jack_iodelay did not start" >&2; return 1; }
    if [ $# -eq 2 ]; then
        jack_connect jack_delay:out "$1" && jack_connect "$2" jack_delay:in
    else
        jack_connect jack_delay:out jack_delay:in
    fi
    sleep 2
    kill "$iodelay"
    wait "$iodelay" 2>/dev/null
    awk '/total roundtrip latency/ { frames = $1 } END { if (frames == "") exit 1; print frames }' "$work/iodelay.log"
}

# The round trip through the app started with STATE_FILE.
round_trip_through_app() { # STATE_FILE
    start_app "$app" "$1" || { echo "the app did not start" >&2; return 1; }
    round_trip Orrelin:in_1 Orrelin:out_1
    stop_app
}

in_ms() { awk -v frames="$1" 'BEGIN { printf "%.1f", frames / 48 }'; }

echo "| frames a period | JACK alone | the dry sound | the shifted voice |"
echo "|---|---|---|---|"
for period in 64 128 256; do
    start_jackd orrelin-latency "$period"
    alone=$(round_trip) || exit 1
    dry=$(round_trip_through_app "$work/dry.bin") || exit 1
    wet=$(round_trip_through_app "$work/wet.bin") || exit 1
    stop_jackd
    printf '| %s | %.0f (%s ms) | %.0f (%s ms) | %.0f (%s ms) |\n' "$period" \
        "$alone" "$(in_ms "$alone")" "$dry" "$(in_ms "$dry")" "$wet" "$(in_ms "$wet")"
done
