#!/usr/bin/env bash
# Makes the three built-in preview pictures (200 x 150 colour JPEGs) from gradients and shapes:
#   preview_0.jpg  evening sky with a sun over hills
#   preview_1.jpg  tiles turning over an orange-to-violet gradient
#   preview_2.jpg  sea with rings spreading under a pale sky
# Needs ImageMagick (only to make the pictures; the build embeds the files as they are).
set -euo pipefail
out=${1:-"$(dirname "$0")/../../engine/assets"}
mkdir -p "$out"
opts=(-strip -quality 90 -sampling-factor 4:2:0)

convert -size 200x150 gradient:'#1b2f6b-#f3a35c' \
  -fill '#ffe27a' -draw 'circle 140,62 140,84' \
  -fill '#2e6b3a' -draw 'polygon 0,150 0,104 38,88 82,110 124,92 166,112 200,98 200,150' \
  -fill '#1f4d2a' -draw 'polygon 0,150 0,128 52,114 104,132 150,118 200,130 200,150' \
  "${opts[@]}" "$out/preview_0.jpg"

convert -size 150x200 gradient:'#5a2a86-#f08a3c' -rotate 90 \
  -stroke '#ffffff' -strokewidth 2 \
  -fill '#3cb4c8' -draw 'rectangle 20,25 60,65' \
  -fill '#f0d23c' -draw 'polygon 80,25 120,35 120,55 80,65' \
  -fill '#e8505b' -draw 'polygon 150,25 160,25 160,65 150,65' \
  -fill '#f0d23c' -draw 'rectangle 20,85 60,125' \
  -fill '#e8505b' -draw 'polygon 80,95 120,85 120,125 80,115' \
  -fill '#3cb4c8' -draw 'rectangle 140,85 180,125' \
  "${opts[@]}" "$out/preview_1.jpg"

convert -size 200x70 gradient:'#cfe8f7-#8cc0e6' \
  \( -size 200x80 gradient:'#1c7fa8-#0b2c4a' \) -append \
  -fill none -stroke '#bfe9ff' -strokewidth 2 \
  -draw 'ellipse 100,110 20,6 0,360' -draw 'ellipse 100,110 45,13 0,360' -draw 'ellipse 100,110 75,22 0,360' \
  -stroke none -fill '#ffffff' -draw 'polygon 30,64 52,30 52,64' -fill '#d9473f' -draw 'polygon 26,66 60,66 54,72 32,72' \
  "${opts[@]}" "$out/preview_2.jpg"
