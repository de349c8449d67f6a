# Sourced by the tests that measure a pitch in a recording.

# Prints the dominant frequency of FILE's first channel between 100 and 2000 Hz,
# after the sox effects given (such as `trim 1.2 0.4`, or `rate 8000` to measure
# a long file faster): a coarse search in 5 Hz steps, refined in steps of
# 0.05 Hz, each frequency's power measured with the Goertzel filter.
dominant_hz() { # FILE [SOX EFFECT...]
    local file="$1"
    shift
    sox -V1 "$file" -t dat - "$@" remix 1 | awk '
        /^; Sample Rate/ { rate = $4; next }
        /^;/ { next }
        { x[n++] = $2 }
        function power(f,   k, w, c, s0, s1, s2) {
            w = 2 * 3.141592653589793 * f / rate; c = 2 * cos(w); s1 = 0; s2 = 0
            for (k = 0; k < n; k++) { s0 = x[k] + c * s1 - s2; s2 = s1; s1 = s0 }
            return s1 * s1 + s2 * s2 - c * s1 * s2
        }
        function best(from, to, step,   f, p, top, at) {
            top = -1
            for (f = from; f <= to; f += step) { p = power(f); if (p > top) { top = p; at = f } }
            return at
        }
        END { coarse = best(100, 2000, 5); printf "%.2f\n", best(coarse - 5, coarse + 5, 0.05) }'
}

# True when HZ is within 1 % of WANT.
within_one_percent() { # HZ WANT
    awk -v hz="$1" -v want="$2" 'BEGIN { d = hz / want - 1; exit !(d < 0.01 && d > -0.01) }'
}

# Prints FILE's dominant frequency (after the sox effects given) and calls the
# sourcing test's `fail` when it is not within 1 % of WANT.
expect_dominant_hz() { # FILE WANT TONE_HZ [SOX EFFECT...]
    local file="$1" want="$2" tone="$3" hz
    shift 3
    hz=$(dominant_hz "$file" "$@")
    echo "$(basename "$file"): dominant frequency $hz Hz (the tone: $tone Hz)"
    within_one_percent "$hz" "$want" ||
        fail "$(basename "$file") has its dominant frequency at $hz Hz, not within 1 % of $want Hz"
}
