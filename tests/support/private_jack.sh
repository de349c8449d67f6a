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

# Starts a server with the given base name, at 48 kHz with the given frames per
# period (256 by default); it lives at most two minutes even if the test is
# killed. JACK keeps a machine-wide table of at most eight servers, and a server
# that dies without cleaning up keeps its row until a server of the same name
# starts again; so names come from a small fixed pool (the base name and two
# more, for runs side by side), never from process ids that would fill it.
start_jackd() { # base name [frames per period]
    local candidate
    for candidate in "$1" "$1-2" "$1-3"; do
        export JACK_DEFAULT_SERVER="$candidate"
        timeout 120 jackd -n "$candidate" --no-realtime -d dummy -r 48000 -p "${2:-256}" >"$work/jackd.log" 2>&1 &
        jackd_pid=$!
        wait_for_jackd && return 0
        stop_jackd
        grep -q "already active" "$work/jackd.log" || break
    done
    echo "jackd did not start:"
    cat "$work/jackd.log"
    if grep -q "Too many servers" "$work/jackd.log"; then
        echo "JACK's table of servers is full, probably of servers that died without"
        echo "cleaning up. With no JACK server running, removing /dev/shm/jack-shm-registry"
        echo "empties it."
    fi
    exit 1
}

# Waits up to 20 s for the server just started to take clients; fails at once
# if it ends instead.
wait_for_jackd() {
    local tries
    for tries in $(seq 100); do
        jack_wait --check 2>/dev/null | grep -q '^running' && return 0
        kill -0 "$jackd_pid" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}
