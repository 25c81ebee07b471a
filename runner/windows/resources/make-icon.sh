#!/usr/bin/env bash
# Draws the application icon (one 48 x 48 image, 32 bits per pixel) with
# ImageMagick. Run it again only to change the picture; the .ico is kept in
# the repository so that builds do not need ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 48x48 xc:none \
  -fill '#1b3a5c' -draw 'roundrectangle 1,1 46,46 9,9' \
  -fill '#f4f1e8' -draw 'polygon 36,7 40,11 20,35 13,38 15,31' \
  -fill '#1b3a5c' -draw 'line 35,11 17,33' \
  -stroke '#f4f1e8' -strokewidth 2 -draw 'line 9,40 30,40' \
  -define icon:auto-resize=48 \
  -type TrueColorAlpha PNG32:app_icon.png
convert app_icon.png -define icon:format=bmp app_icon.ico
rm app_icon.png
