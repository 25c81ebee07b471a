# Reading the program's window: screenshots, the words on them, pixels.
# Needs work (with work/screens) and window.
# shellcheck shell=bash

shot() {  # shot NAME: the program's window as a PNG
  import -window "$window" "$work/screens/$1.png" 2>/dev/null
}

# The words that tesseract reads off a screenshot, one per line with its box:
# left top width height text. Dark screens are read inverted. With ocr_crop
# set (an ImageMagick geometry) only that part is read: tesseract finds no
# text on some mostly empty screens as a whole.
words() {
  local image=$1 variant
  convert "$image" ${ocr_crop:+-crop "$ocr_crop" +repage} -colorspace Gray -resize 200% "$work/ocr-light.png"
  convert "$work/ocr-light.png" -negate "$work/ocr-dark.png"
  for variant in "$work/ocr-light.png" "$work/ocr-dark.png"; do
    tesseract "$variant" - tsv 2>/dev/null | awk -F'\t' 'NR > 1 && $12 != "" && $11 > 30 {
      print int($7 / 2), int($8 / 2), int($9 / 2), int($10 / 2), $12 }'
  done
}

# wait_for_text NAME PATTERN...: screenshots until every pattern is read.
wait_for_text() {
  local name=$1; shift
  local deadline=$((SECONDS + 60)) text pattern missing
  while ((SECONDS < deadline)); do
    shot "$name"
    text=$(words "$work/screens/$name.png" | cut -d' ' -f5- | tr '\n' ' ')
    missing=0
    for pattern in "$@"; do
      grep -qiE -- "$pattern" <<<"$text" || missing=1
    done
    ((missing)) || return 0
    sleep 0.5
  done
  say "read on $name: $text"
  return 1
}

# The box of the first word matching PATTERN (case counts): "left top width height".
word_box() {
  words "$work/screens/$1.png" | awk -v pattern="$2" '$5 ~ pattern { print $1, $2, $3, $4; exit }'
}

# The colour of one pixel of a screenshot as "r g b" (0-255).
pixel() {
  convert "$work/screens/$1.png" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)] %[fx:int(255*p{'"$2"','"$3"'}.g)] %[fx:int(255*p{'"$2"','"$3"'}.b)]\n' info:
}

# accent_on_middle_line NAME: "r g b" of the most reddish pixel (red minus
# green) on the vertical middle line of the screenshot's lower half.
accent_on_middle_line() {
  local image="$work/screens/$1.png" width height
  read -r width height < <(identify -format '%w %h\n' "$image")
  convert "$image" -crop "1x$((height / 2))+$((width / 2))+$((height / 2))" +repage -depth 8 txt:- |
    awk -F'[(),]' 'BEGIN { best = -1; found = "0 0 0" }
      NR > 1 { r = $3 + 0; g = $4 + 0; b = $5 + 0; if (r - g > best) { best = r - g; found = r " " g " " b } }
      END { print found }'
}

# shot_within NAME WIDTH HEIGHT: a new screenshot NAME is WIDTH x HEIGHT or
# smaller in both (the window's X window is its client area, inside the size
# asked for).
shot_within() {
  shot "$1" || return 1
  local width height
  read -r width height < <(identify -format '%w %h\n' "$work/screens/$1.png")
  ((width <= $2 && height <= $3))
}

# settled NAME: two screenshots in a row are the same (nothing moves any
# more); NAME keeps the second.
settled() {
  shot "$1-previous" && sleep 0.2 && shot "$1" || return 1
  [[ "$(compare -metric AE "$work/screens/$1-previous.png" "$work/screens/$1.png" null: 2>&1 || true)" == 0 ]]
}
