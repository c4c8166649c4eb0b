#!/bin/sh
# Renders every icon source (*.svg) to the PNG files the program loads: NAME.png (16 x 16) and
# NAME@2x.png (32 x 32, for high-resolution screens). Needs rsvg-convert (Debian: librsvg2-bin).
set -e
cd "$(dirname "$0")"
for svg in *.svg; do
  name=${svg%.svg}
  rsvg-convert -w 16 -h 16 "$svg" -o "$name.png"
  rsvg-convert -w 32 -h 32 "$svg" -o "$name@2x.png"
done
