#!/usr/bin/env bash
# The 1080i still road as a user waits for it: one whole studio process from
# its start to its end (import a PNG with its alpha as key, Format over all 16
# boxes on the 7300 series, Save with the thumbnail the default setting asks
# for), on three pictures (noise, a flat graphic with alpha, a gradient),
# beside ImageMagick doing the comparable work in one process (key, 4:2:2
# Rec.709 fill and thumbnail; single-threaded and default) and beside libpng
# alone decoding the same PNG (the floor). Alternating, RUNS times each (at
# least 5): medians and ratios.
#   bench/picture_road.sh [build dir]
set -euo pipefail
build=${1:-build}
road="$build/bench/bench_picture_road"
floor="$build/bench/bench_png_decode"
runs=${RUNS:-5}
(( runs < 5 )) && runs=5
for program in "$road" "$floor"; do
  [[ -x $program ]] || { echo "missing: $program (build it first)" >&2; exit 1; }
done
# ImageMagick's own convert: a wrapper script earlier on PATH would add its
# interpreter's start to every run.
convert=
while read -r candidate; do
  candidate=$(readlink -f "$candidate")
  if [[ $(head -c 4 "$candidate" | tr -d '\0') == $'\x7fELF' ]]; then
    convert=$candidate
    break
  fi
done < <(type -ap convert)
[[ -n $convert ]] || { echo "ImageMagick's convert is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pictures=(noise flat gradient)
# One settings folder for every road, prepared and the studio started once in
# it while the pictures are made, as an operator's studio has been started
# before; thumbnails stay as that start leaves them (on, the default).
for picture in "${pictures[@]}"; do
  timeout 120 "$road" --settings "$work/config" --picture "$picture" "$work/$picture.png" >/dev/null 2>&1 \
    || { echo "failed: the $picture picture" >&2; exit 1; }
done

# A run that fails stops the script: its time would mean nothing. Every
# program runs for two minutes at most.
seconds() {
  local s e
  s=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  e=$(date +%s.%N)
  echo "$e - $s" | bc -l
}
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
studio() {
  rm -f "$work/out.ovl"
  timeout 120 "$road" --settings "$work/config" --road "$work/$1.png" "$work/out.ovl" && [[ -s $work/out.ovl ]]
}
# Key, fill and thumbnail from one decode. The yuv writer exits with 1 on a
# good write: the outputs' sizes decide.
imagemagick() {
  local picture=$1
  shift
  rm -f "$work/key.gray" "$work/fill.yuv" "$work/thumb.rgb"
  timeout 120 "$convert" "$@" "$work/$picture.png" \
    \( +clone -alpha extract -write "gray:$work/key.gray" +delete \) \
    \( +clone -alpha off -thumbnail '239x134!' -write "rgb:$work/thumb.rgb" +delete \) \
    -alpha off -colorspace Rec709YCbCr -sampling-factor 4:2:2 "yuv:$work/fill.yuv" || true
  [[ $(stat -c %s "$work/key.gray") -eq $((1920 * 1080)) ]] \
    && [[ $(stat -c %s "$work/fill.yuv") -eq $((1920 * 1080 * 2)) ]] \
    && [[ $(stat -c %s "$work/thumb.rgb") -eq $((239 * 134 * 3)) ]]
}

printf '%-9s %9s %9s %9s %9s %9s %9s %9s\n' picture studio 'IM 1 thr' IM libpng \
  '/IM 1thr' '/IM' '/libpng'
for picture in "${pictures[@]}"; do
  : >"$work/road"; : >"$work/magick1"; : >"$work/magick"; : >"$work/floor"
  for ((i = 0; i < runs; ++i)); do
    seconds studio "$picture" >>"$work/road"
    seconds imagemagick "$picture" -limit thread 1 >>"$work/magick1"
    seconds imagemagick "$picture" >>"$work/magick"
    seconds timeout 120 "$floor" "$work/$picture.png" >>"$work/floor"
  done
  r=$(median <"$work/road"); m1=$(median <"$work/magick1")
  m=$(median <"$work/magick"); f=$(median <"$work/floor")
  printf '%-9s %8.3fs %8.3fs %8.3fs %8.3fs %8.2fx %8.2fx %8.2fx\n' "$picture" "$r" "$m1" "$m" "$f" \
    "$(echo "$r / $m1" | bc -l)" "$(echo "$r / $m" | bc -l)" "$(echo "$r / $f" | bc -l)"
done
echo "medians of $runs whole-process runs each; studio: start, import, key, format, save, end"
