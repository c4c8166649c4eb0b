#!/bin/sh
# Renders the pictures from their sources: splash.png (600 x 600, the splash window),
# about.png (96 x 96, the About window), korvane-server.png and other-server.png (72 x 72, the
# server information window). Needs rsvg-convert (Debian: librsvg2-bin).
set -e
cd "$(dirname "$0")"
rsvg-convert -w 600 -h 600 splash.svg -o splash.png
rsvg-convert -w 96 -h 96 about.svg -o about.png
rsvg-convert -w 72 -h 72 korvane-server.svg -o korvane-server.png
rsvg-convert -w 72 -h 72 other-server.svg -o other-server.png
