#!/usr/bin/env bash
# A private PipeWire daemon (its own runtime folder and configuration, no
# session manager, no D-Bus, a dummy driver instead of a sound card) hosts the
# built LV2 bundle in a filter-chain with control values set in the
# configuration: pitch ratio 2, all wet, without the detune, drift and feedback
# that bend or smear the pitch. A 400 Hz tone plays through it for 3 s and is
# recorded from its output. Checks that the daemon is still alive afterwards,
# that the recording holds the tone moved to 800 Hz (within 1 %), as
# orrelin-render's output with the same settings does.
#
# Exits 77 (skipped) when PipeWire itself cannot start here.
#
# Usage: pipewire_filter_chain_hosts_orrelin.sh LV2_BUNDLE PLUGIN_URI ORRELIN_RENDER
set -u

bundle="$1"
uri="$2"
renderer="$3"
skipped=77
tone_hz=400
seconds=3
controls=(pitch_ratio=2 dry_wet=100 fine_detune=0 lc_drift=0 feedback=0)

for tool in pipewire pw-play pw-record pw-link pw-cli pw-dump sox python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -d "$bundle" ] || { echo "no LV2 bundle at $bundle"; exit 1; }
# lilv takes only an absolute LV2_PATH.
bundle=$(cd "$bundle" && pwd)

work=$(mktemp -d)
daemon_pid=""
clients=()
stop_daemon() {
    [ -n "$daemon_pid" ] || return 0
    kill "$daemon_pid" 2>/dev/null
    wait "$daemon_pid" 2>/dev/null
    daemon_pid=""
}
cleanup() {
    local pid
    for pid in "${clients[@]}"; do kill "$pid" 2>/dev/null; done
    stop_daemon
    rm -rf "$work"
}
trap cleanup EXIT

# The daemon and its clients meet in this folder alone; the configuration they
# read is this test's, and LV2_PATH shows the daemon the bundle.
export HOME="$work" XDG_RUNTIME_DIR="$work/run" PIPEWIRE_RUNTIME_DIR="$work/run" LV2_PATH
LV2_PATH="$(dirname "$bundle")"
mkdir -m 700 "$work/run"

# The daemon's configuration: what a daemon needs to serve clients and link
# their nodes, a dummy driver that paces the graph, and the MODULES given.
write_config() { # FILE [MODULES]
    cat >"$1" <<EOF
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    support.dbus = false
    default.clock.rate = 48000
    default.clock.allowed-rates = [ 48000 ]
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    ${2:-}
]
context.objects = [
    { factory = spa-node-factory
        args = { factory.name = support.node.driver node.name = Dummy-Driver priority.driver = 20000 } }
]
EOF
}

# The filter-chain: the plug-in between a stereo sink and a stereo output.
filter_chain() {
    local pairs="" setting
    for setting in "${controls[@]}"; do pairs+="${setting%%=*} = ${setting#*=} "; done
    cat <<EOF
{ name = libpipewire-module-filter-chain
        args = {
            node.description = "Orrelin"
            audio.channels = 2
            audio.position = [ FL FR ]
            filter.graph = {
                nodes = [ { type = lv2 name = orrelin plugin = "$uri" control = { $pairs} } ]
                inputs = [ "orrelin:audio_in_1" "orrelin:audio_in_2" ]
                outputs = [ "orrelin:audio_out_1" "orrelin:audio_out_2" ]
            }
            capture.props = { node.name = orrelin_input media.class = Audio/Sink }
            playback.props = { node.name = orrelin_output }
        }
    }
EOF
}

# Prints the id of the node of the given name, when the daemon answers and has it.
node_id() { # NODE NAME
    timeout 10 pw-dump 2>/dev/null | python3 -c '
import json, sys
try:
    items = json.load(sys.stdin)
except ValueError:  # no answer
    items = []
for item in items:
    if item["type"].endswith(":Node") and item["info"]["props"].get("node.name") == sys.argv[1]:
        print(item["id"])' "$1"
}

# Starts the daemon with CONFIG and waits up to 10 s for it to answer.
start_daemon() { # CONFIG LOG
    timeout 120 pipewire -c "$1" >"$2" 2>&1 &
    daemon_pid=$!
    local tick
    for tick in $(seq 1 20); do
        kill -0 "$daemon_pid" 2>/dev/null || return 1
        [ -n "$(node_id Dummy-Driver)" ] && return 0
        sleep 0.5
    done
    return 1
}

# PipeWire itself, without the plug-in: when it cannot run here, nothing
# about the plug-in can be learnt.
write_config "$work/bare.conf"
if ! start_daemon "$work/bare.conf" "$work/bare.log"; then
    echo "skipped: PipeWire cannot start here; what the daemon printed:"
    tail -20 "$work/bare.log"
    exit "$skipped"
fi
stop_daemon

# Ends the test with MESSAGE, saying whether the daemon died and what it printed.
give_up() { # MESSAGE
    echo "$1"
    if [ -n "$daemon_pid" ] && ! kill -0 "$daemon_pid" 2>/dev/null; then
        wait "$daemon_pid"
        echo "the daemon has died (status $?)"
    fi
    echo "--- the end of what the daemon printed:"
    tail -20 "$work/daemon.log"
    exit 1
}

write_config "$work/orrelin.conf" "$(filter_chain)"
start_daemon "$work/orrelin.conf" "$work/daemon.log" || give_up "PipeWire does not start with Orrelin in a filter-chain"
for node in orrelin_input orrelin_output; do
    [ -n "$(node_id "$node")" ] || give_up "the filter-chain made no node $node"
done
# The filter-chain passes over a control it does not find with a warning.
! grep -q "can not be set" "$work/daemon.log" || give_up "the filter-chain cannot set every control"

sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/tone.wav" synth "$seconds" sine "$tone_hz" gain -6
timeout 60 pw-record -P '{ node.name = orrelin_test_recorder }' --rate 48000 --channels 2 --format f32 \
    "$work/recorded.wav" >"$work/recorder.log" 2>&1 &
recorder_pid=$!
timeout 60 pw-play -P '{ node.name = orrelin_test_player }' "$work/tone.wav" >"$work/player.log" 2>&1 &
player_pid=$!
clients=("$recorder_pid" "$player_pid")

# Without a session manager, the test does its work: each node gets stereo
# ports of 32-bit floats, and the ports are linked player -> filter -> recorder.
give_stereo_ports() { # NODE NAME, Input|Output
    local id
    id=$(node_id "$1")
    [ -n "$id" ] || give_up "no node $1 appeared"
    timeout 10 pw-cli set-param "$id" PortConfig "{ direction: $2, mode: dsp, format: { mediaType: audio,
        mediaSubtype: raw, format: F32P, rate: 48000, channels: 2, position: [ FL FR ] } }" >/dev/null ||
        give_up "cannot give $1 its ports"
}
link() { # OUTPUT PORT, INPUT PORT
    local tick
    for tick in $(seq 1 20); do
        timeout 10 pw-link "$1" "$2" 2>/dev/null && return 0
        sleep 0.25
    done
    give_up "cannot link $1 to $2; the ports: $(timeout 10 pw-link -io | tr '\n' ' ')"
}
for tick in $(seq 1 20); do
    [ -n "$(node_id orrelin_test_player)" ] && [ -n "$(node_id orrelin_test_recorder)" ] && break
    sleep 0.25
done
give_stereo_ports orrelin_input Input
give_stereo_ports orrelin_output Output
give_stereo_ports orrelin_test_player Output
give_stereo_ports orrelin_test_recorder Input
for channel in FL FR; do
    link "orrelin_output:output_$channel" "orrelin_test_recorder:input_$channel"
    link "orrelin_test_player:output_$channel" "orrelin_input:playback_$channel"
done

failures=0
fail() { echo "$*"; failures=1; }
wait "$player_pid"
status=$?
[ "$status" -eq 0 ] || fail "pw-play ended with status $status (124: the tone never played through): $(cat "$work/player.log")"
kill -INT "$recorder_pid"
wait "$recorder_pid"
clients=()

kill -0 "$daemon_pid" 2>/dev/null || give_up "the daemon did not outlive the tone"
[ -n "$(node_id orrelin_input)" ] || give_up "the daemon no longer answers, or the filter-chain's nodes are gone"

# shellcheck source=../support/dominant_frequency.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/dominant_frequency.sh"
sets=()
for setting in "${controls[@]}"; do sets+=(--set "$setting"); done
"$renderer" --quiet --force --tail 0 "${sets[@]}" "$work/tone.wav" "$work/rendered.wav" || fail "orrelin-render failed"
expected=$((2 * tone_hz))
recorded=$(soxi -D "$work/recorded.wav" 2>/dev/null || echo 0)
if awk -v s="$recorded" -v want="$seconds" 'BEGIN { exit !(s < want - 0.5) }'; then
    fail "the recording lasts $recorded s, the tone $seconds s"
else
    for file in "$work/recorded.wav" "$work/rendered.wav"; do
        # A second from the middle: the shifter's start and any idle start of the recorder left out.
        expect_dominant_hz "$file" "$expected" "$tone_hz" trim 1 1
    done
fi

[ "$failures" -eq 0 ] || give_up "the daemon lives on; what failed is above"
stop_daemon
echo "PipeWire's filter-chain played $seconds s through Orrelin, moved the tone to $expected Hz and lives on"
