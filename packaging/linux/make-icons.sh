#!/usr/bin/env bash
# Renders the PNG sizes of the icon from skyquill.svg with rsvg-convert
# (Debian's librsvg2-bin). Run it again only after changing the SVG; the PNGs
# are kept in the repository so that builds do not need librsvg.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 128 256; do
  rsvg-convert -w "$size" -h "$size" skyquill.svg -o "icons/skyquill-$size.png"
done
