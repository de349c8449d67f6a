# Sourced by the tests that need a JACK server: a private server with the dummy
# backend (no sound card), under a name and with a home of its own, so that a
# run is kept apart from any other JACK user. Needs `work` (a temporary folder,
# removed on exit). A test that starts more must stop it in a trap of its own
# that ends with stop_jackd_and_clean_up.

for tool in jackd jack_wait; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

export HOME="$work"
export JACK_NO_AUDIO_RESERVATION=1

jackd_pid=""
stop_jackd() {
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2>/dev/null
        wait "$jackd_pid" 2>/dev/null
        jackd_pid=""
    fi
}
stop_jackd_and_clean_up() {
    stop_jackd
    rm -rf "$work"
}
trap stop_jackd_and_clean_up EXIT

# Starts a server of the given name, at 48 kHz with the given frames per period
# (256 by default); it lives at most two minutes even if the test is killed.
start_jackd() { # server name [frames per period]
    export JACK_DEFAULT_SERVER="$1"
    timeout 120 jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p "${2:-256}" >"$work/jackd.log" 2>&1 &
    jackd_pid=$!
    if ! jack_wait --wait --timeout 20 >/dev/null 2>&1; then
        echo "jackd did not start:"
        cat "$work/jackd.log"
        exit 1
    fi
}
