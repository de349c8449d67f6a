#!/usr/bin/env bash
# Installs every Debian package that building, running, testing and benchmarking Orrelin needs.
# Safe to run again: when everything is present it only checks and returns within seconds.
set -euo pipefail

packages=(
  # toolchain
  cmake g++ pkg-config ccache make
  # JUCE and the system libraries it links on Debian
  juce-modules-source
  libasound2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
  libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
  # JACK's headers for the standalone's JACK device (libjack itself is opened at run time)
  libjack-jackd2-dev
  # Unicode normalisation of preset names
  libicu-dev
  # tests and benchmarks (python3 for the checks and comparisons the suite scripts)
  libgtest-dev libbenchmark-dev python3
  # fuzzing: clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  # benchmark-only: a reference pitch shifter to compare the engine's cost with
  libsoundtouch-dev
  # windows without a screen
  xvfb xauth
  # a JACK server with the dummy backend and its tools (jack_lsp, jack_metro, jack_rec,
  # jack_iodelay), for jalv hosting the LV2 bundle and for the standalone on JACK
  jackd2 jalv
  # the LV2 metadata as hosts read it, checked against the LV2 schemas
  lilv-utils sordi lv2-dev
  # a real DAW in the suite: Ardour's headless Lua session host
  ardour
  # more LV2 hosts in the suite: lilv's file processor, FFmpeg's lv2 filter, Audacity
  # (driven through its script pipe), and a private PipeWire daemon's filter-chain
  lv2proc ffmpeg audacity pipewire pipewire-bin
  # the sound gallery: test phrase, compressed audio and spectrograms
  sox
  # the installer's desktop entry, checked as desktops read it (desktop-file-validate)
  desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
