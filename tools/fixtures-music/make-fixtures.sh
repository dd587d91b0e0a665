#!/usr/bin/env bash
# Makes the small music fixtures of tests/data/music from generated tones:
#   tone.wav            1 s, 8 kHz mono, 16-bit
#   tone.mp3            1.5 s, 8 kHz mono, 16 kbit/s
#   disc.bin + disc.cue a two-track audio disc image (1 s of 440 Hz, then 1 s of 880 Hz)
# Needs sox and lame (only to make the fixtures; the build does not use them).
set -euo pipefail
out=${1:-"$(dirname "$0")/../../tests/data/music"}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# -D: no dither, so the files come out the same every time.
sox -D -n -r 8000 -c 1 -b 16 "$out/tone.wav" synth 1 sine 440 vol 0.5
sox -D -n -r 8000 -c 1 -b 16 "$tmp/mp3.wav" synth 1.5 sine 660 vol 0.5
lame --quiet --noreplaygain -b 16 -m m "$tmp/mp3.wav" "$out/tone.mp3"

# Disc audio: 44.1 kHz stereo, 16-bit little-endian, each track a whole number of 2352-byte sectors.
sox -D -n -r 44100 -c 2 -b 16 -e signed -L -t raw "$tmp/t1.raw" synth 1 sine 440 vol 0.5
sox -D -n -r 44100 -c 2 -b 16 -e signed -L -t raw "$tmp/t2.raw" synth 1 sine 880 vol 0.5
cat "$tmp/t1.raw" "$tmp/t2.raw" >"$out/disc.bin"
printf 'FILE "disc.bin" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:01:00\r\n' >"$out/disc.cue"
