#!/usr/bin/env bash
# Times quarrytone-record --wav against the module players xmp and openmpt123
# on the same modules at the card's rate of 41,160 Hz, the programs taking
# turns run by run, and prints for each module the median wall time of each
# program, its speed and how many times our speed is its speed. Beside them
# the write floor: the time to write the same WAV bytes, already in memory,
# with one write loop (bench/write_floor), so that "ours/it" on its row is
# the share of the floor's speed the recorder reaches.
#
#   bench/compare_players.sh [MODULE...]
#
# Without modules: the default song (with its pictures, also once more with
# --frames and once with --video, each beside --wav) and the songs listed in
# the README of QUARRYTONE_MODULES_DIR (default ../shared/modules beside the
# source tree), where present.
#
# The recorder's speed is machine seconds per wall second (the whole emulated
# PC, start-up and the closing hold included); a player's is song seconds per
# wall second. A module that never ends the show is recorded for as long as
# xmp plays it and 30 s more. A module that the show rejects (it ends with an
# error status) is listed and left out. Peak memory is the largest resident set of one more run each.
#
# Every program writes its WAV into a folder in memory (/dev/shm where there
# is one), so that the disk's speed is no part of the figures.
#
# Environment: RUNS (default 5), BENCH_CPU (a CPU number: every audio-only run
# pinned to it, which takes the host's moves between CPUs out of the
# figures; or a list such as 5,6: the recorder's audio-only run, which writes
# its WAV on a thread of its own beside the machine, pinned to the whole
# list, the players, which run on one thread, and the floor to its first
# CPU; default: not pinned), RECORDER (default
# build/release/show/quarrytone-record), WRITE_FLOOR (default
# build/release/bench/write_floor), QUARRYTONE_MODULES_DIR, BENCH_TMPDIR
# (default /dev/shm, else the system's).
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
modules_dir=${QUARRYTONE_MODULES_DIR:-$source_dir/../shared/modules}
recorder=${RECORDER:-$source_dir/build/release/show/quarrytone-record}
write_floor=${WRITE_FLOOR:-$source_dir/build/release/bench/write_floor}
# The default show as that build made it, not the show folder's files, which
# may be a user's own.
built_dir=$(dirname "$(dirname "$recorder")")/assets
runs=${RUNS:-5}
rate=41160
hold=30  # machine seconds beyond the song: start-up, fade-out, the closing hold

fail() { echo "compare_players.sh: $*" >&2; exit 64; }

install_players() {
  local missing=()
  command -v xmp >/dev/null || missing+=(xmp)
  command -v openmpt123 >/dev/null || missing+=(openmpt123)
  command -v /usr/bin/time >/dev/null || missing+=(time)
  [[ ${#missing[@]} -eq 0 ]] && return
  [[ $(id -u) -eq 0 ]] || fail "needs ${missing[*]}: apt-get install -y ${missing[*]}"
  apt-get install -y "${missing[@]}" >/dev/null
}

# Seconds of sound in a 16-bit stereo WAV file: the data chunk over the rate.
wav_seconds() {
  local file=$1 offset=12 id size file_rate=0
  while :; do
    id=$(dd if="$file" bs=1 skip="$offset" count=4 2>/dev/null)
    size=$(od -An -t u4 -j $((offset + 4)) -N 4 "$file" | tr -d ' ')
    [[ -n $size ]] || fail "$file: no data chunk"
    [[ $id == "fmt " ]] && file_rate=$(od -An -t u4 -j $((offset + 12)) -N 4 "$file" | tr -d ' ')
    [[ $id == data ]] && break
    offset=$((offset + 8 + size + size % 2))
  done
  echo "scale=6; $size / ($file_rate * 4)" | bc
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs one program of the comparison in the current folder; prints nothing.
# With PEAK set, its peak resident set in KB goes to the file peak.txt.
run_program() {
  local status=0 wrap=() pin=()
  [[ -z ${PEAK:-} ]] || wrap=(/usr/bin/time -f %M -o peak.txt)
  if [[ -n ${BENCH_CPU:-} ]]; then
    pin=(taskset -c "${BENCH_CPU%%[,-]*}")
    [[ $1 != ours ]] || pin=(taskset -c "$BENCH_CPU")
  fi
  wrap+=("${pin[@]}")
  case $1 in
    ours) "${wrap[@]}" "$recorder" --wav ours.wav --max-seconds "$limit" >/dev/null || status=$? ;;
    ours-frames)
      # Not pinned: the PNG writers are threads of their own.
      "${wrap[@]:0:${#wrap[@]}-${#pin[@]}}" "$recorder" --wav ours.wav --frames frames \
        --max-seconds "$limit" >/dev/null || status=$? ;;
    ours-video)
      # Not pinned either: the encoders run on threads of their own.
      "${wrap[@]:0:${#wrap[@]}-${#pin[@]}}" "$recorder" --wav ours.wav --video ours.mp4 \
        --max-seconds "$limit" >/dev/null || status=$? ;;
    floor) "${wrap[@]}" "$write_floor" floor-source.wav floor.wav >floor.txt ;;
    xmp) "${wrap[@]}" xmp --norc --nocmd --quiet -f "$rate" -o xmp.wav speed-up.s3m &>/dev/null ;;
    openmpt123)
      "${wrap[@]}" openmpt123 --batch --quiet --no-float --samplerate "$rate" -o openmpt.wav \
        --force speed-up.s3m >/dev/null 2>&1 ;;
  esac
  return $((status == 124 ? 0 : status))
}

output_of() {
  case $1 in
    ours*) echo ours.wav ;; xmp) echo xmp.wav ;; floor) echo floor.wav ;; *) echo openmpt.wav ;;
  esac
}

# The last run's output goes before the clock starts: freeing it is no part of
# any program's time, and every program writes a new file, as a user's would.
clear_output() {
  rm -f "$(output_of "$1")"
  [[ $1 != ours-frames ]] || rm -rf frames
  [[ $1 != ours-video ]] || rm -f ours.mp4
}

label_of() {
  case $1 in
    ours) echo "quarrytone-record" ;; ours-frames) echo "  with --frames" ;;
    ours-video) echo "  with --video" ;; floor) echo "write floor" ;; *) echo "$1" ;;
  esac
}

# Times every program on the module in the current folder and prints its rows.
compare() {
  local name=$1 programs=("${@:2}") round p start
  declare -A times=() seconds=() peak=()
  run_program xmp
  limit=$(echo "$(wav_seconds xmp.wav) + $hold + 0.999" | bc | cut -d. -f1)
  local status=0
  run_program ours 2>/dev/null || status=$?
  if [[ $status -ne 0 ]]; then
    printf '%-22s %-18s the show ends with exit status %d: not compared\n' "$name" \
      "$(label_of ours)" "$status"
    return
  fi
  cp ours.wav floor-source.wav
  for ((round = 0; round < runs; ++round)); do
    for ((i = 0; i < ${#programs[@]}; ++i)); do
      p=${programs[(i + round) % ${#programs[@]}]}
      clear_output "$p"
      start=$EPOCHREALTIME
      run_program "$p"
      if [[ $p == floor ]]; then
        times[$p]+="$(cat floor.txt) "  # its own clock: the writing alone
      else
        times[$p]+="$(echo "$EPOCHREALTIME - $start" | bc) "
      fi
    done
  done
  for p in "${programs[@]}"; do
    seconds[$p]=$(wav_seconds "$(output_of "$p")")
    clear_output "$p"
    PEAK=1 run_program "$p"
    peak[$p]=$(tail -1 peak.txt)
    [[ $p != floor ]] || peak[$p]=-  # the whole file in memory: no figure to compare
  done
  local ours_speed
  ours_speed=$(echo "${seconds[ours]} / $(median ${times[ours]})" | bc -l)
  for p in "${programs[@]}"; do
    local wall speed ratio
    wall=$(median ${times[$p]})
    speed=$(echo "${seconds[$p]} / $wall" | bc -l)
    ratio=-
    [[ $p == ours* ]] || ratio=$(printf '%.2f' "$(echo "$ours_speed / $speed" | bc -l)")
    printf '%-22s %-18s %9.3f %9.1f %10.0f %9s %9s\n' "$name" "$(label_of "$p")" "$wall" \
      "${seconds[$p]}" "$speed" "$ratio" "${peak[$p]}"
    name=""
  done
}

# The real songs of the modules folder: the rows of kind "song" in its README.
real_songs() {
  [[ -f $modules_dir/README.md ]] || return 0
  grep -o '^| `[^`]*\.s3m` | song |' "$modules_dir/README.md" | cut -d'`' -f2 |
    while read -r file; do [[ -f $modules_dir/$file ]] && echo "$modules_dir/$file"; done
}

install_players
[[ -x $recorder ]] || fail "$recorder not found (build the release preset first)"
[[ -x $write_floor ]] || fail "$write_floor not found (build the release preset first)"
recorder=$(realpath "$recorder")
modules=("$@")
default_song=0
if [[ ${#modules[@]} -eq 0 ]]; then
  default_song=1
  modules=("$built_dir/song/speed-up.s3m")
  mapfile -t -O 1 modules < <(real_songs)
fi

bench_tmp=${BENCH_TMPDIR:-/dev/shm}
[[ -d $bench_tmp && -w $bench_tmp ]] || bench_tmp=${TMPDIR:-/tmp}
work=$(mktemp -d -p "$bench_tmp")
trap 'rm -rf "$work"' EXIT
echo "$(nproc) x $(lscpu | sed -n 's/^Model name: *//p' | head -1), $runs runs each, $rate Hz"
printf '%-22s %-18s %9s %9s %10s %9s %9s\n' module program "median s" "audio s" "x real" \
  "ours/it" "peak KB"
for module in "${modules[@]}"; do
  [[ -f $module ]] || fail "$module not found"
  rm -rf "${work:?}"/*
  cp "$module" "$work/speed-up.s3m"
  if [[ $default_song -eq 1 && $module == "$built_dir/song/speed-up.s3m" ]]; then
    cp "$built_dir/pictures/quarrytn.dat" "$work/"
    (cd "$work" && compare "default song" ours ours-frames ours-video xmp openmpt123 floor)
  else
    head -c $((50001 + 768 + 64000)) /dev/zero >"$work/quarrytn.dat"
    (cd "$work" && compare "$(basename "$module")" ours xmp openmpt123 floor)
  fi
done
