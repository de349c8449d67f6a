#!/usr/bin/env bash
# Measures what the standalone app costs while it sits idle: its window open on a
# virtual screen, no audio arriving (no sound card, no JACK server). Starts the app
# under xvfb-run with a private HOME, lets it settle, then reads its CPU time
# (utime + stime from /proc) over RUNS windows of SECONDS each, and prints each
# window's share of one core, then the min and median. The virtual X server's
# share is printed beside it: what the app draws costs there too.
#
# Usage: scripts/idle-cpu.sh [SECONDS=60] [RUNS=3] [APP]
# APP defaults to the build tree's app, which is built first if it is missing. The
# machine's other load shows in the numbers, so read the min and repeat on a busy
# machine.
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORRELIN_BUILD_DIR:-$root/build}"
seconds="${1:-60}"
runs="${2:-3}"
app="${3:-$build_dir/Orrelin_artefacts/Release/Standalone/Orrelin}"
settle_seconds=20

[ -x "$app" ] || "$root/scripts/build.sh" --target Orrelin_Standalone || exit 1
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/setup.sh installs it)"; exit 1; }

home=$(mktemp -d)
# setsid makes the runner a process group leader: the app and Xvfb end with it.
HOME="$home" setsid xvfb-run -a "$app" >"$home/app.log" 2>&1 &
runner=$!
trap 'kill -TERM -- "-$runner" 2>/dev/null; wait "$runner" 2>/dev/null; rm -rf "$home"' EXIT

# The first process of the runner's group whose command is exactly NAME.
group_member() { # NAME
    pgrep -g "$runner" -x "$1" | head -n 1
}

# CPU time in clock ticks, user and system, of process PID.
cpu_ticks() { # PID
    # The command name, field 2, may hold spaces: count the fields after its ')'.
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

sleep "$settle_seconds"
app_pid=$(group_member Orrelin)
server_pid=$(group_member Xvfb)
[ -n "$app_pid" ] && [ -n "$server_pid" ] || { echo "the app did not start:"; cat "$home/app.log"; exit 1; }

ticks_per_second=$(getconf CLK_TCK)
# The percent of one core that TICKS of CPU time over the window make.
share_of_core() { # TICKS
    awk -v t="$1" -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

shares=()
for ((run = 1; run <= runs; run++)); do
    app_before=$(cpu_ticks "$app_pid") server_before=$(cpu_ticks "$server_pid")
    sleep "$seconds"
    app_after=$(cpu_ticks "$app_pid") server_after=$(cpu_ticks "$server_pid")
    share=$(share_of_core $((app_after - app_before)))
    server_share=$(share_of_core $((server_after - server_before)))
    echo "run $run: app ${share} % of a core, Xvfb ${server_share} % over ${seconds} s"
    shares+=("$share")
done

printf '%s\n' "${shares[@]}" | sort -g | awk '
    { v[NR] = $1 }
    END { printf "app idle: min %.2f %%, median %.2f %% of a core (%d runs)\n", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), NR }'
