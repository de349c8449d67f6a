# Sourced by the jalv tests: a private JACK server with the dummy backend (no
# sound card) and a home of its own, so that a run is kept apart from any other
# JACK user. Needs `bundle` (the LV2 bundle) and `work` (a temporary folder)
# and the names of the jalv frontends in `jalv_tools`.

for tool in jackd jack_wait $jalv_tools; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -d "$bundle" ] || { echo "no LV2 bundle at $bundle"; exit 1; }

export HOME="$work"
export JACK_NO_AUDIO_RESERVATION=1
# jalv finds plug-ins through lilv, which reads LV2_PATH.
LV2_PATH="$(dirname "$bundle")"
export LV2_PATH

jackd_pid=""
stop_jackd() {
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2>/dev/null
        wait "$jackd_pid" 2>/dev/null
        jackd_pid=""
    fi
}
trap 'stop_jackd; rm -rf "$work"' EXIT

# Starts a server of the given name; it lives at most two minutes even if the
# test is killed.
start_jackd() { # server name
    export JACK_DEFAULT_SERVER="$1"
    timeout 120 jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
    jackd_pid=$!
    if ! jack_wait --wait --timeout 20 >/dev/null 2>&1; then
        echo "jackd did not start:"
        cat "$work/jackd.log"
        exit 1
    fi
}
