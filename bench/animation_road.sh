#!/usr/bin/env bash
# "Save Animation" of 10, 30 and 100 SD (625, 720 x 576, one box) and 30 1080i
# (1920 x 1080, all boxes) frames as whole processes, beside ImageMagick doing
# comparable work on every frame (read the frame, key it by its mask colour,
# write the 4:2:2 fill and the key) single-threaded and with its default
# threads; alternating, RUNS times each (at least 3): medians and ratios, and
# the studio's minor page faults.
#   bench/animation_road.sh [build dir]
#   COUNTS="sd:10 hd:30" RUNS=3 bench/animation_road.sh build
set -euo pipefail
build=${1:-build}
road="$build/bench/bench_animation_road"
runs=${RUNS:-5}
(( runs < 3 )) && runs=3
counts=${COUNTS:-"sd:10 sd:30 sd:100 hd:30"}
convert=/usr/bin/convert
[[ -x $convert ]] || convert=$(command -v convert)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The frames, written once; one settings folder a standard, prepared and the
# studio started once in it, as an operator's studio has been started before.
"$road" --frames "$work/sd" 100 sd
"$road" --frames "$work/hd" 30 hd
"$road" --settings "$work/config-sd" --road sd "$work/sd" 1 "$work/warm.ovl"
"$road" --settings "$work/config-hd" --road hd "$work/hd" 1 "$work/warm.ovl"

# Wall seconds and minor faults of one process; a run that fails stops the
# script: its time would mean nothing.
measure() {
  /usr/bin/time -o "$work/time" -f '%e %R' "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  read -r s f < <(tail -n 1 "$work/time")
}
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# ImageMagick on frames 0 .. n-1 of a folder, two commands a frame as for a still.
# The yuv writer exits with 1 on a good write: the output's size decides.
magick() {
  local folder=$1 n=$2 w=$3 h=$4 i f
  shift 4
  for ((i = 0; i < n; ++i)); do
    f=$(printf '%s/frame%03d.png' "$folder" "$i")
    rm -f "$work/fill.yuv"
    "$convert" "$@" "$f" -transparent 'rgb(7,8,9)' -alpha extract "gray:$work/key.raw"
    "$convert" "$@" "$f" -colorspace Rec709YCbCr -sampling-factor 4:2:2 "yuv:$work/fill.yuv" || true
    [[ $(stat -c %s "$work/fill.yuv") -eq $((w * h * 2)) ]] || return 1
  done
}

export -f magick
export work convert
printf '%-10s %10s %10s %10s %9s %9s %12s\n' "frames" "studio s" "IM 1 thr s" "IM s" "ratio/1" "ratio" "minor faults"
for c in $counts; do
  std=${c%%:*} n=${c##*:}
  if [[ $std == hd ]]; then w=1920 h=1080; else w=720 h=576; fi
  : >"$work/studio"; : >"$work/faults"; : >"$work/single"; : >"$work/multi"
  for ((i = 0; i < runs; ++i)); do
    measure "$road" --settings "$work/config-$std" --road "$std" "$work/$std" "$n" "$work/out.ovl"
    echo "$s" >>"$work/studio"; echo "$f" >>"$work/faults"
    measure bash -c 'magick "$@"' _ "$work/$std" "$n" "$w" "$h" -limit thread 1
    echo "$s" >>"$work/single"
    measure bash -c 'magick "$@"' _ "$work/$std" "$n" "$w" "$h"
    echo "$s" >>"$work/multi"
  done
  st=$(median <"$work/studio"); si=$(median <"$work/single"); mu=$(median <"$work/multi")
  printf '%-10s %10.2f %10.2f %10.2f %9.2f %9.2f %12d\n' "$std $n" "$st" "$si" "$mu" \
    "$(echo "$st / $si" | bc -l)" "$(echo "$st / $mu" | bc -l)" "$(median <"$work/faults")"
done
echo "ratio/1: studio / ImageMagick single-threaded (-limit thread 1); ratio: studio / ImageMagick default; medians of $runs"
