# Sourced by the host tests that read the plug-in's parameter values as a host
# shows them, to compare them with what the plug-in itself holds.

# Prints "id value" for each parameter, in its own units, as the plug-in holds
# it after the given orrelin-render options (such as `--program 3` or
# `--set pitch_ratio=1.5`), read from the state that orrelin-render saves.
values_after() { # RENDERER FOLDER [OPTION...]
    local renderer="$1" state="$2/values.state"
    shift 2
    "$renderer" --quiet --force "$@" --save-state "$state" || { echo "orrelin-render $* failed" >&2; return 1; }
    # The state is a short binary header and then XML, one element per parameter.
    grep -ao '<PARAM id="[^"]*" value="[^"]*"' "$state" | sed -E 's/<PARAM id="([^"]*)" value="([^"]*)"/\1 \2/'
}

# Compares the "id value" lines a host shows (ACTUAL) with EXPECTED, each value
# within 1e-4 of it (hosts print six decimals or so).
# Prints one line for each parameter the host lacks or shows otherwise, in the
# order of the ids, and fails if there is any.
values_match() { # EXPECTED ACTUAL WHEN
    local report
    report=$(awk -v when="$3" '
        NR == FNR { expected[$1] = $2; next }
        { shown[$1] = $2 }
        END {
            for (id in expected) found += id in shown
            if (found == 0) { print when ": no value shown for any of the " length(expected) " parameters"; exit 1 }
            for (id in expected) {
                if (!(id in shown)) { print when ": no value shown for " id; bad = 1; continue }
                d = shown[id] - expected[id]
                if (d > 1e-4 || d < -1e-4) { print when ": " id " shows " shown[id] ", the plug-in holds " expected[id]; bad = 1 }
            }
            exit bad
        }' "$1" "$2") && return 0
    printf '%s\n' "$report" | sort
    return 1
}
