#!/usr/bin/env bash
# The 1080i picture road and the ImageMagick chain as whole processes,
# alternating, RUNS times each (at least 5): medians and ratios.
#   bench/picture_road.sh [build dir]
set -euo pipefail
build=${1:-build}
road="$build/bench/bench_picture_road"
runs=${RUNS:-5}
(( runs < 5 )) && runs=5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One settings folder for every road, prepared and started once, as an
# operator's studio has been started before: the roads write no settings.
run_road() { "$road" --settings "$work/config" "$@"; }
run_road --picture "$work/in.png"

# A run that fails stops the script: its time would mean nothing.
seconds() {
  local s e
  s=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  e=$(date +%s.%N)
  echo "$e - $s" | bc -l
}
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
# The yuv writer exits with 1 on a good write: the output's size decides.
imagemagick() {
  rm -f "$work/fill.yuv"
  convert "$work/in.png" -alpha extract "$@" "gray:$work/key.raw"
  convert "$work/in.png" -colorspace Rec709YCbCr -sampling-factor 4:2:2 "yuv:$work/fill.yuv" || true
  [[ $(stat -c %s "$work/fill.yuv") -eq $((1920 * 1080 * 2)) ]]
}

: >"$work/road"; : >"$work/filters"; : >"$work/magick"; : >"$work/blur"
for ((i = 0; i < runs; ++i)); do
  seconds run_road --road "$work/in.png" "$work/out.ovl" >>"$work/road"
  seconds imagemagick >>"$work/magick"
  seconds run_road --road "$work/in.png" "$work/out.ovl" --filters >>"$work/filters"
  seconds imagemagick -blur 0x1 >>"$work/blur"
done
r=$(median <"$work/road"); m=$(median <"$work/magick")
f=$(median <"$work/filters"); b=$(median <"$work/blur")
printf '%-44s %8.3f s\n' "road (median of $runs)" "$r" "ImageMagick key + fill" "$m" \
  "road with Soft Key, Low-Pass" "$f" "ImageMagick key + blur + fill" "$b"
printf '%-44s %8.2f\n' "ratio road / ImageMagick" "$(echo "$r / $m" | bc -l)" \
  "ratio filtered road / ImageMagick with blur" "$(echo "$f / $b" | bc -l)"
