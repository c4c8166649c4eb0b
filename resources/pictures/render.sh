#!/bin/sh
# Renders the pictures from their sources: splash.png (600 x 600, the splash window) and
# about.png (96 x 96, the About window). Needs rsvg-convert (Debian: librsvg2-bin).
set -e
cd "$(dirname "$0")"
rsvg-convert -w 600 -h 600 splash.svg -o splash.png
rsvg-convert -w 96 -h 96 about.svg -o about.png
