#!/usr/bin/env bash
# The standalone app as a JACK client: on a private JACK server with the dummy
# backend, and in a virtual display, the app starts from saved settings that
# choose JACK and hold a state with pitch ratio 2, all wet. Checks that
# - started for the first time, with no settings, it chooses the running server;
# - it is the client "Orrelin" with two audio inputs, two audio outputs and a
#   MIDI input;
# - 440 Hz bursts played into it come out an octave up, at 880 Hz;
# - started again in MIDI harmony, a key held on its JACK MIDI input (E5) sets
#   the pitch the bursts come out at;
# - when the server stops, the app keeps running, falls back to ALSA and says so.
#
# Usage: standalone_on_jack.sh APP ORRELIN_RENDER
set -u

app="$1"
renderer="$2"

[ -x "$app" ] || { echo "no app at $app"; exit 1; }
for tool in xvfb-run jack_lsp jack_connect jack_metro jack_midiseq jack_rec sox; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
here="$(dirname "${BASH_SOURCE[0]}")"
# shellcheck source=../support/private_jack.sh
. "$here/../support/private_jack.sh"
# shellcheck source=../support/dominant_frequency.sh
. "$here/../support/dominant_frequency.sh"
# shellcheck source=../support/app_on_jack.sh
. "$here/../support/app_on_jack.sh"

metro=""
keys=""
stop_everything() {
    for player in $metro $keys; do kill "$player" 2>/dev/null; done
    stop_app
    stop_jackd_and_clean_up
}
trap stop_everything EXIT

fail() {
    echo "$1"
    echo "--- the app's output:"
    cat "$work/app.log" 2>/dev/null
    exit 1
}

# Connects OUTPUT_PORT to the app's INPUT_PORTs.
connect_to_app() { # OUTPUT_PORT INPUT_PORT...
    local from="$1"
    shift
    for to in "$@"; do jack_connect "$from" "Orrelin:$to" || fail "could not connect $from to Orrelin:$to"; done
}

# Records two seconds of both outputs (two bursts) and checks that their dominant
# frequency is within 1 % of WANT_HZ.
expect_output_at() { # WANT_HZ WHAT
    timeout 30 jack_rec -f "$work/out.wav" -d 2 Orrelin:out_1 Orrelin:out_2 >"$work/rec.log" 2>&1 ||
        fail "jack_rec failed: $(cat "$work/rec.log")"
    local hz
    hz=$(dominant_hz "$work/out.wav" rate 8000)
    echo "$2: dominant frequency $hz Hz (the bursts: 440 Hz)"
    within_one_percent "$hz" "$1" || fail "$2: the dominant frequency is $hz Hz, not within 1 % of $1 Hz"
}

start_jackd orrelin-app

# A sound card for ALSA, which JUCE offers before JACK and so would open on a
# first start: a device that takes all samples and gives silence, listed as a
# real card is. The app must prefer the running server all the same, and fall
# back to this when the server stops.
cat >"$HOME/.asoundrc" <<'EOF'
pcm.orrelin_stand_in {
    type null
    hint { show on description "Orrelin test card" }
}
EOF

# The clean program, all wet, with nothing that moves the pitch but what is
# tested. At the default 75 ms splice span a 440 Hz tone comes out split into
# lines 13 Hz (the splice rate) either side of its shifted pitch; at 100 ms it
# is one line.
save_state() { # FILE SETTING...
    local file="$1"
    shift
    "$renderer" --quiet --force --program 1 --set dry_wet=100 --set fine_detune=0 --set pitch_rand=0 \
        --set lc_drift=0 --set splice_span_ms=100 "${@/#/--set=}" --save-state "$file" ||
        fail "orrelin-render could not save the state"
}
save_state "$work/octave.bin" pitch_ratio=2
save_state "$work/midi.bin" harmony_mode=MIDI

start_app "$app" || fail "on its first start the app did not appear as a JACK client within 20 s"
stop_app

start_app "$app" "$work/octave.bin" || fail "the app's JACK client did not appear within 20 s"

# Its ports, each with its type.
ports=$(jack_lsp -t Orrelin | paste - -)
for port in in_1 in_2 out_1 out_2; do
    grep -Eq "^Orrelin:$port[[:space:]]+32 bit float mono audio$" <<<"$ports" ||
        fail "jack_lsp lists no audio port Orrelin:$port; it lists:"$'\n'"$ports"
done
grep -Eq "^Orrelin:midi_in[[:space:]]+8 bit raw midi$" <<<"$ports" ||
    fail "jack_lsp lists no MIDI input Orrelin:midi_in; it lists:"$'\n'"$ports"
[ "$(wc -l <<<"$ports")" -eq 5 ] || fail "the app has other ports than two in, two out and MIDI:"$'\n'"$ports"

# 440 Hz bursts of 400 ms, one a second, into both inputs.
jack_metro -n metro -b 60 -f 440 -A 0.5 -D 400 >"$work/metro.log" 2>&1 &
metro=$!
wait_for_port metro:60_bpm || fail "jack_metro's port did not appear"
connect_to_app metro:60_bpm in_1 in_2
expect_output_at 880 "pitch ratio 2"

# E5 (659.26 Hz) held on the MIDI input, in a loop of one second.
stop_app
start_app "$app" "$work/midi.bin" || fail "the app's JACK client did not appear within 20 s in MIDI harmony"
jack_midiseq keys 48000 0 76 47999 >"$work/keys.log" 2>&1 &
keys=$!
wait_for_port keys:out || fail "jack_midiseq's port did not appear"
connect_to_app keys:out midi_in
connect_to_app metro:60_bpm in_1 in_2
expect_output_at 659.26 "MIDI harmony, E5 held"

# The server goes away under the running app.
kill "$metro" "$keys" 2>/dev/null
metro=""
keys=""
stop_jackd
for _ in $(seq 50); do grep -q "The JACK server stopped" "$work/app.log" && break; sleep 0.1; done
grep -q "The JACK server stopped: Orrelin now plays through ALSA (Orrelin test card)" "$work/app.log" ||
    fail "the app did not say within 5 s that the JACK server stopped and it plays through ALSA"
sleep 0.5
kill -0 "$app_runner" 2>/dev/null || fail "the app ended when the JACK server stopped"
echo "the app chooses a running JACK server on its first start, is the client Orrelin (in_1, in_2, out_1," \
     "out_2, midi_in), plays the bursts an octave up and at the key held on its MIDI input, and keeps running" \
     "when the server stops"
