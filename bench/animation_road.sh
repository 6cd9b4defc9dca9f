#!/usr/bin/env bash
# "Save Animation" of 10, 30 and 100 SD (625, 720 x 576, one box), 30 525
# (720 x 480, one box) and 30 1080i (1920 x 1080, all boxes) frames as whole
# processes, beside ImageMagick doing
# comparable work on every frame (read the frame, key it by its mask colour,
# write the 4:2:2 fill and the key) as a user converts a sequence: one mogrify
# run over all the frames for the keys, one for the fills; truly
# single-threaded (OMP_NUM_THREADS=1) and with its default threads. Their
# outputs are checked equal, byte for byte, to those of two convert commands a
# frame, whose single-threaded time is shown as well. Alternating, RUNS times
# each (at least 3): medians and ratios, and the studio's minor page faults.
# Each row is judged against its goal (at most 0.25 of single-threaded
# ImageMagick's one-run form) in a plain build only, with the load average
# before and after.
#   bench/animation_road.sh [build dir]
#   COUNTS="sd:10 525:30 hd:30" RUNS=3 bench/animation_road.sh build
set -euo pipefail
build=${1:-build}
road="$build/bench/bench_animation_road"
runs=${RUNS:-5}
(( runs < 3 )) && runs=3
counts=${COUNTS:-"sd:10 sd:30 sd:100 525:30 hd:30"}
[[ -x $road ]] || { echo "missing: $road (build it first)" >&2; exit 1; }
plain=yes
grep -qs '^ORVANE_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" && plain=
goal=0.25
# ImageMagick's own programs: a wrapper script earlier on PATH would add its
# interpreter's start to every run.
imagemagick() {
  local candidate
  while read -r candidate; do
    candidate=$(readlink -f "$candidate")
    if [[ $(head -c 4 "$candidate" | tr -d '\0') == $'\x7fELF' ]]; then
      echo "$candidate"
      return
    fi
  done < <(type -ap "$1")
  echo "ImageMagick's $1 is not installed" >&2
  exit 1
}
convert=$(imagemagick convert)
mogrify=$(imagemagick mogrify)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The frames, written once; one settings folder a standard, prepared and the
# studio started once in it, as an operator's studio has been started before.
"$road" --frames "$work/sd" 100 sd
"$road" --frames "$work/525" 30 525
"$road" --frames "$work/hd" 30 hd
"$road" --settings "$work/config-sd" --road sd "$work/sd" 1 "$work/warm.ovl"
"$road" --settings "$work/config-525" --road 525 "$work/525" 1 "$work/warm.ovl"
"$road" --settings "$work/config-hd" --road hd "$work/hd" 1 "$work/warm.ovl"

# Wall seconds and minor faults of one process; a run that fails stops the
# script: its time would mean nothing.
measure() {
  /usr/bin/time -o "$work/time" -f '%e %R' "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  read -r s f < <(tail -n 1 "$work/time")
}
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# The keys and fills of frames 0 .. n-1 of a folder into out/frameNNN.gray and
# out/frameNNN.yuv. The yuv writer exits with 1 on a good write: the outputs'
# sizes decide.
written() {
  local out=$1 n=$2 w=$3 h=$4 i
  for ((i = 0; i < n; ++i)); do
    [[ -s $(printf '%s/frame%03d.gray' "$out" "$i") ]] || return 1
    [[ $(stat -c %s "$(printf '%s/frame%03d.yuv' "$out" "$i")") -eq $((w * h * 2)) ]] || return 1
  done
}
# Two convert commands a frame, as for a still.
perFrame() {
  local folder=$1 n=$2 w=$3 h=$4 out=$5 i f
  rm -rf "$out" && mkdir -p "$out"
  for ((i = 0; i < n; ++i)); do
    f=$(printf 'frame%03d' "$i")
    "$convert" "$folder/$f.png" -transparent 'rgb(7,8,9)' -alpha extract "gray:$out/$f.gray"
    "$convert" "$folder/$f.png" -colorspace Rec709YCbCr -sampling-factor 4:2:2 "yuv:$out/$f.yuv" || true
  done
  written "$out" "$n" "$w" "$h"
}
# One mogrify run over all the frames for the keys, one for the fills.
oneRun() {
  local folder=$1 n=$2 w=$3 h=$4 out=$5 i
  local frames=()
  for ((i = 0; i < n; ++i)); do frames+=("$(printf '%s/frame%03d.png' "$folder" "$i")"); done
  rm -rf "$out" && mkdir -p "$out"
  "$mogrify" -path "$out" -format gray -transparent 'rgb(7,8,9)' -alpha extract "${frames[@]}"
  "$mogrify" -path "$out" -format yuv -colorspace Rec709YCbCr -sampling-factor 4:2:2 "${frames[@]}" || true
  written "$out" "$n" "$w" "$h"
}
export -f perFrame oneRun written
export convert mogrify

# The one-run form writes what the per-frame form writes.
size() {
  case $1 in
    hd) w=1920 h=1080 ;;
    525) w=720 h=480 ;;
    *) w=720 h=576 ;;
  esac
}
for std in sd 525 hd; do
  size "$std"
  perFrame "$work/$std" 3 "$w" "$h" "$work/each" && oneRun "$work/$std" 3 "$w" "$h" "$work/once" \
    || { echo "ImageMagick failed on the $std frames" >&2; exit 1; }
  diff -r "$work/each" "$work/once" >/dev/null \
    || { echo "the one-run ImageMagick form writes other bytes than the per-frame form ($std)" >&2; exit 1; }
done

load() { cut -d ' ' -f 1 /proc/loadavg; }
load_before=$(load)
printf '%-10s %10s %10s %10s %9s %9s %12s %12s  %s\n' "frames" "studio s" "IM 1 thr s" "IM s" "ratio/1" "ratio" \
  "IM/frame 1t" "minor faults" "goal $goal"
for c in $counts; do
  std=${c%%:*} n=${c##*:}
  size "$std"
  : >"$work/studio"; : >"$work/faults"; : >"$work/single"; : >"$work/multi"; : >"$work/frames"
  for ((i = 0; i < runs; ++i)); do
    measure "$road" --settings "$work/config-$std" --road "$std" "$work/$std" "$n" "$work/out.ovl"
    echo "$s" >>"$work/studio"; echo "$f" >>"$work/faults"
    measure env OMP_NUM_THREADS=1 bash -c 'oneRun "$@"' _ "$work/$std" "$n" "$w" "$h" "$work/im"
    echo "$s" >>"$work/single"
    measure bash -c 'oneRun "$@"' _ "$work/$std" "$n" "$w" "$h" "$work/im"
    echo "$s" >>"$work/multi"
    measure env OMP_NUM_THREADS=1 bash -c 'perFrame "$@"' _ "$work/$std" "$n" "$w" "$h" "$work/im"
    echo "$s" >>"$work/frames"
  done
  st=$(median <"$work/studio"); si=$(median <"$work/single"); mu=$(median <"$work/multi")
  ratio1=$(echo "$st / $si" | bc -l)
  if [[ -z $plain ]]; then
    kept="not judged (a sanitizer build)"
  elif awk -v r="$ratio1" -v g="$goal" 'BEGIN { exit !(r <= g) }'; then
    kept=kept
  else
    kept="NOT KEPT"
  fi
  printf '%-10s %10.2f %10.2f %10.2f %9.2f %9.2f %12.2f %12d  %s\n' "$std $n" "$st" "$si" "$mu" \
    "$ratio1" "$(echo "$st / $mu" | bc -l)" "$(median <"$work/frames")" \
    "$(median <"$work/faults")" "$kept"
done
echo "ImageMagick: one mogrify run for the keys and one for the fills over all the frames; 1 thr: OMP_NUM_THREADS=1"
echo "ratio/1: studio / ImageMagick single-threaded; ratio: studio / ImageMagick default threads"
echo "IM/frame 1t: two single-threaded convert commands a frame (extra information); medians of $runs"
echo "goal: ratio/1 at most $goal (judged in a plain build only); load average $load_before before, $(load) after"
