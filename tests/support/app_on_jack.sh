# Sourced by the tests and scripts that start the standalone app on a JACK
# server (see private_jack.sh) with settings of their own, written to the
# settings file that the app reads from $HOME.

# The bytes of FILE as JUCE's MemoryBlock::toBase64Encoding writes them, which is
# how the app keeps its state in its settings: the size, a dot, then six bits a
# character, least significant bits first, from JUCE's own alphabet.
juce_base64() { # FILE
    od -An -v -tu1 "$1" | awk -v size="$(stat -c %s "$1")" '
        BEGIN { alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
                text = size "."; bits = 0; held = 0 }
        { for (i = 1; i <= NF; i++) {
              held += $i * 2 ^ bits; bits += 8
              while (bits >= 6) { text = text substr(alphabet, held % 64 + 1, 1); held = int(held / 64); bits -= 6 }
          } }
        END { if (bits > 0) text = text substr(alphabet, held % 64 + 1, 1); print text }'
}

# Settings as the app saves them: JACK's "system" client for input and output,
# the input not muted (JUCE mutes it by default against feedback), and the state.
write_app_settings() { # STATE_FILE
    mkdir -p "$HOME/.config"
    cat >"$HOME/.config/Orrelin.settings" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioInputDeviceName="system" audioOutputDeviceName="system"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="filterState" val="$(juce_base64 "$1")"/>
</PROPERTIES>
EOF
}

# Starts APP in a virtual display from settings holding STATE_FILE, or with no
# settings at all as on its first start, its output in $work/app.log, and waits
# up to 20 s for its JACK client's ports. Fails when the app ends or its ports
# do not appear.
app_runner=""
start_app() { # APP [STATE_FILE]
    if [ $# -gt 1 ]; then
        write_app_settings "$2"
    else
        rm -f "$HOME/.config/Orrelin.settings"
    fi
    setsid xvfb-run -a "$1" >>"$work/app.log" 2>&1 &
    app_runner=$!
    for _ in $(seq 100); do
        jack_lsp 2>/dev/null | grep -qx "Orrelin:out_2" && return 0
        kill -0 "$app_runner" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

stop_app() {
    # setsid made the runner a process group leader: the app and Xvfb go with it.
    [ -n "$app_runner" ] && kill -TERM -- "-$app_runner" 2>/dev/null && wait "$app_runner" 2>/dev/null
    app_runner=""
}

# Waits up to 5 s for a JACK port to appear.
wait_for_port() { # PORT
    for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -qx "$1" && return 0; sleep 0.1; done
    return 1
}
