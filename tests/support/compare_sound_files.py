#!/usr/bin/env python3
"""Compares two WAV files sample by sample, as the host tests compare what a
host rendered with what orrelin-render renders.

Usage: compare_sound_files.py EXPECTED ACTUAL TOLERANCE

Both must have the same channels and ACTUAL at least EXPECTED's frames; the
frames EXPECTED holds are compared (a host may render a tail past them). Exits
0 when no sample differs by more than TOLERANCE, 1 with the first sample that
does and the largest difference, 2 when a file cannot be read.

The files are read here rather than through sox, which clips floating-point
samples beyond full scale and so could hide a difference in them."""

import array
import struct
import sys

PCM = 1
IEEE_FLOAT = 3
EXTENSIBLE = 0xFFFE


def read_wav(path):
    """Returns (channels, samples as floats interleaved)."""
    with open(path, "rb") as file:
        data = file.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path} is not a WAV file")
    fmt = None
    samples = None
    position = 12
    while position + 8 <= len(data):
        chunk_id, size = struct.unpack_from("<4sI", data, position)
        body = data[position + 8 : position + 8 + size]
        if chunk_id == b"fmt ":
            fmt = body
        elif chunk_id == b"data":
            samples = body
        position += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path} has no fmt or data chunk")
    tag, channels, _, _, _, bits = struct.unpack_from("<HHIIHH", fmt)
    if tag == EXTENSIBLE:
        tag = struct.unpack_from("<H", fmt, 24)[0]
    return channels, decode(samples, tag, bits, path)


def decode(raw, tag, bits, path):
    if tag == IEEE_FLOAT and bits == 32:
        values = array.array("f")
        values.frombytes(raw[: len(raw) - len(raw) % 4])
        return values
    if tag == PCM and bits in (16, 24, 32):
        width = bits // 8
        scale = float(1 << (bits - 1))
        return [int.from_bytes(raw[i : i + width], "little", signed=True) / scale
                for i in range(0, len(raw) - width + 1, width)]
    raise ValueError(f"{path}: format {tag} with {bits} bits is not read here")


def main():
    if len(sys.argv) != 4:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    expected_path, actual_path, tolerance = sys.argv[1], sys.argv[2], float(sys.argv[3])
    try:
        channels, expected = read_wav(expected_path)
        actual_channels, actual = read_wav(actual_path)
    except (OSError, ValueError, struct.error) as error:
        print(f"cannot compare: {error}")
        return 2
    if actual_channels != channels:
        print(f"{actual_path} has {actual_channels} channels, {expected_path} {channels}")
        return 1
    frames = len(expected) // channels
    if len(actual) // channels < frames:
        print(f"{actual_path} holds {len(actual) // channels} frames, {expected_path} {frames}")
        return 1
    largest = 0.0
    first = None
    for index in range(frames * channels):
        difference = abs(actual[index] - expected[index])
        if difference > largest:
            largest = difference
        if first is None and difference > tolerance:
            first = index
    if first is not None:
        frame, channel = divmod(first, channels)
        print(f"frame {frame}, channel {channel + 1}: expected {expected[first]:.9g}, got {actual[first]:.9g};"
              f" the largest difference over {frames} frames is {largest:.3g}, more than {tolerance:g}")
        return 1
    print(f"{frames} frames of {channels} channels agree within {largest:.3g}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
