#!/usr/bin/env bash
# The still road as a user waits for it: one whole studio process from its
# start to its end (import a PNG with its alpha as key, Format on the 7300
# series, Save with the thumbnail the default setting asks for), on three
# pictures (noise, a flat graphic with alpha, a gradient) of each standard:
# 1080i (1920 x 1080, all 16 boxes), 625 (720 x 576) and 525 (720 x 486), one
# box each. Beside ImageMagick doing the comparable work in one process (key,
# 4:2:2 fill, Rec.709 in 1080i and Rec.601 in SD, and the standard's
# thumbnail), truly single-threaded (OMP_NUM_THREADS=1) and with its default
# threads, and beside libpng alone decoding the same PNG (the floor).
# Alternating, RUNS times each (at least 5, 11 unless given): medians, the
# median and spread of the ratio of each round, and the studio's minor page
# faults; every program pinned to the cores CORES names (taskset's list) when
# given. Each row is judged against its goal (the 1080i road at most 0.4 of
# single-threaded ImageMagick, an SD road at most 1.0) in a plain build only.
#   bench/picture_road.sh [build dir]
#   STANDARDS="1080i 625" RUNS=21 CORES=10,11 bench/picture_road.sh build
set -euo pipefail
build=${1:-build}
if [[ -n ${CORES:-} && ${PICTURE_ROAD_PINNED:-} != "$CORES" ]]; then
  PICTURE_ROAD_PINNED=$CORES exec taskset -c "$CORES" "$0" "$@"
fi
road="$build/bench/bench_picture_road"
floor="$build/bench/bench_png_decode"
runs=${RUNS:-11}
(( runs < 5 )) && runs=5
plain=yes
grep -qs '^ORVANE_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" && plain=
standards=${STANDARDS:-"1080i 625 525"}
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
# The standard's number, picture size and thumbnail size.
number() { case $1 in 525) echo 0 ;; 625) echo 1 ;; *) echo 2 ;; esac; }
size() { case $1 in 525) echo "720 486 143 95" ;; 625) echo "720 576 143 114" ;; *) echo "1920 1080 239 134" ;; esac; }
# One settings folder a standard for every road, prepared and the studio
# started once in it while the pictures are made, as an operator's studio has
# been started before; thumbnails stay as that start leaves them (on, the default).
for standard in $standards; do
  for picture in "${pictures[@]}"; do
    timeout 120 "$road" --settings "$work/config-$standard" --standard "$(number "$standard")" \
      --picture "$picture" "$work/$standard-$picture.png" >/dev/null 2>&1 \
      || { echo "failed: the $standard $picture picture" >&2; exit 1; }
  done
done

# Wall seconds of one process by the shell's microsecond clock (/usr/bin/time's own
# clock counts in steps of 10 ms), and its minor page faults. A run that fails stops the
# script: its time would mean nothing. Every program runs for two minutes at most.
now() { echo "${EPOCHREALTIME/,/.}"; }
measure() {
  local t0 t1
  t0=$(now)
  timeout 120 /usr/bin/time -o "$work/time" -f '%R' "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  t1=$(now)
  s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
  read -r f < <(tail -n 1 "$work/time")
}
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
# The ratio of the fastest run of one file to that of another: the runs the machine's other
# load disturbed least.
lows() {
  awk 'NR == FNR { if (a == "" || $1 < a) a = $1; next } { if (b == "" || $1 < b) b = $1 }
    END { if (b > 0) printf "%.2f", a / b; else print "-" }' "$1" "$2"
}
# The ratios of the runs of two files, line by line: "median (lowest-highest)".
ratios() {
  paste "$1" "$2" | awk '$2 > 0 { print $1 / $2 }' | sort -g \
    | awk '{v[NR]=$1} END { if (!NR) { print "-"; exit }
        m = (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2; printf "%.2f(%.2f-%.2f)", m, v[1], v[NR] }'
}
# The studio's road and ImageMagick's key, fill and thumbnail from one
# decode, each measured as the program's own process, then its outputs
# checked. The yuv writer exits with 1 on a good write: the outputs' sizes decide.
studio() {
  local standard=$1 picture=$2
  rm -f "$work/out.ovl"
  measure "$road" --settings "$work/config-$standard" --road "$work/$standard-$picture.png" \
    "$work/out.ovl"
  [[ -s $work/out.ovl ]] || { echo "failed: the $standard road on $picture wrote no logo" >&2; exit 1; }
}
imagemagick() {
  local standard=$1 picture=$2 w h tw th colours=Rec709YCbCr
  shift 2
  read -r w h tw th < <(size "$standard")
  [[ $standard == 1080i ]] || colours=Rec601YCbCr
  rm -f "$work/key.gray" "$work/fill.yuv" "$work/thumb.rgb"
  local t0 t1
  t0=$(now)
  timeout 120 /usr/bin/time -o "$work/time" -f '%R' "$@" "$convert" "$work/$standard-$picture.png" \
    \( +clone -alpha extract -write "gray:$work/key.gray" +delete \) \
    \( +clone -alpha off -thumbnail "${tw}x${th}!" -write "rgb:$work/thumb.rgb" +delete \) \
    -alpha off -colorspace "$colours" -sampling-factor 4:2:2 "yuv:$work/fill.yuv" >/dev/null 2>&1 || true
  t1=$(now)
  s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
  [[ $(stat -c %s "$work/key.gray") -eq $((w * h)) ]] \
    && [[ $(stat -c %s "$work/fill.yuv") -eq $((w * h * 2)) ]] \
    && [[ $(stat -c %s "$work/thumb.rgb") -eq $((tw * th * 3)) ]] \
    || { echo "failed: ImageMagick on the $standard $picture picture" >&2; exit 1; }
}

load() { cut -d ' ' -f 1 /proc/loadavg; }
load_before=$(load)
printf '%-15s %8s %8s %8s %8s %16s %16s %16s %5s %7s %5s %s\n' picture studio 'IM 1thr' IM libpng \
  '/IM 1thr' '/IM' '/libpng' lows faults goal kept
for standard in $standards; do
  for picture in "${pictures[@]}"; do
    : >"$work/road"; : >"$work/faults"; : >"$work/magick1"; : >"$work/magick"; : >"$work/floor"
    for ((i = 0; i < runs; ++i)); do
      # The studio first in one round, last in the next.
      if ((i % 2 == 0)); then
        studio "$standard" "$picture"
        echo "$s" >>"$work/road"; echo "$f" >>"$work/faults"
      fi
      imagemagick "$standard" "$picture" env OMP_NUM_THREADS=1
      echo "$s" >>"$work/magick1"
      imagemagick "$standard" "$picture"
      echo "$s" >>"$work/magick"
      measure "$floor" "$work/$standard-$picture.png"
      echo "$s" >>"$work/floor"
      if ((i % 2 == 1)); then
        studio "$standard" "$picture"
        echo "$s" >>"$work/road"; echo "$f" >>"$work/faults"
      fi
    done
    r=$(median <"$work/road"); m1=$(median <"$work/magick1")
    m=$(median <"$work/magick"); f=$(median <"$work/floor")
    goal=1.0
    [[ $standard == 1080i ]] && goal=0.4
    ratio1=$(ratios "$work/road" "$work/magick1")
    if [[ -z $plain ]]; then
      kept="not judged (a sanitizer build)"
    elif awk -v r="${ratio1%%(*}" -v g="$goal" 'BEGIN { exit !(r <= g) }'; then
      kept=kept
    else
      kept="NOT KEPT"
    fi
    printf '%-15s %7.3fs %7.3fs %7.3fs %7.3fs %16s %16s %16s %5s %7d %5s %s\n' "$standard $picture" "$r" "$m1" \
      "$m" "$f" "$ratio1" "$(ratios "$work/road" "$work/magick")" "$(ratios "$work/road" "$work/floor")" \
      "$(lows "$work/road" "$work/magick1")" "$(median <"$work/faults")" "$goal" "$kept"
  done
done
echo "medians of $runs whole-process runs each, alternating; ratios: the median and the spread (lowest-highest)"
echo "of the ratios of the runs of one round; studio: start, import, key, format, save, end"
echo "IM 1thr: ImageMagick with OMP_NUM_THREADS=1; IM: with its default threads; faults: the studio's minor faults"
echo "lows: the studio's fastest run / IM 1thr's fastest"
echo "goal: the highest median ratio to IM 1thr that keeps it; load average $load_before before, $(load) after;" \
  "cores: ${CORES:-not pinned}"
