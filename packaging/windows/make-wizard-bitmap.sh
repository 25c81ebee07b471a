#!/usr/bin/env bash
# Draws the installer's side picture (164 x 314, 8-bit BMP, as NSIS's wizard
# pages want it) from the Linux icon's SVG with rsvg-convert and ImageMagick.
# Run it again only to change the picture; the BMP is kept in the repository.
set -euo pipefail
cd "$(dirname "$0")"
icon=$(mktemp --suffix=.png)
trap 'rm -f "$icon"' EXIT
rsvg-convert -w 96 -h 96 ../linux/skyquill.svg -o "$icon"
convert -size 164x314 xc:'#1b3a5c' "$icon" -geometry +34+40 -composite \
  -type Palette -colors 64 -compress none BMP3:wizard.bmp
