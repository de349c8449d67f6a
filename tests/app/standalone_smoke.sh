#!/usr/bin/env bash
# Starts the standalone app in a virtual display and checks that it is still
# running a few seconds later.
set -u
app="$1"
seconds="${2:-5}"

[ -x "$app" ] || { echo "no app at $app"; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# A private HOME keeps the developer's own settings file out of the test.
HOME="$home" setsid xvfb-run -a "$app" >"$home/app.log" 2>&1 &
runner=$!
sleep "$seconds"

if ! kill -0 "$runner" 2>/dev/null; then
    echo "the app exited within ${seconds}s:"
    cat "$home/app.log"
    exit 1
fi

# setsid made the runner a process group leader: end the app and Xvfb with it.
kill -TERM -- "-$runner" 2>/dev/null
wait "$runner" 2>/dev/null
echo "the app stayed up for ${seconds}s"
exit 0
