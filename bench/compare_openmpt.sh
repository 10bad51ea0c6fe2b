#!/usr/bin/env bash
# Renders one module to WAV with quarrytone-record and with openmpt123, at the
# card's output rate and for the same stretch of machine time, and prints the
# speed of each as seconds of audio per second of host time.
#
#   bench/compare_openmpt.sh [MODULE] [SECONDS] [RECORDER]
#
# MODULE    an S3M file (default: data_jack.s3m in QUARRYTONE_MODULES_DIR, or
#           ../shared/modules beside the source tree)
# SECONDS   machine seconds to render (default: 60)
# RECORDER  the quarrytone-record program (default: build/release/show/quarrytone-record)
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
modules_dir=${QUARRYTONE_MODULES_DIR:-$source_dir/../shared/modules}
module=${1:-$modules_dir/data_jack.s3m}
seconds=${2:-60}
recorder=${3:-$source_dir/build/release/show/quarrytone-record}

for needed in "$recorder" "$module"; do
  [[ -e $needed ]] || { echo "compare_openmpt.sh: $needed not found" >&2; exit 64; }
done
command -v openmpt123 >/dev/null || { echo "compare_openmpt.sh: openmpt123 not installed" >&2; exit 64; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
module=$(realpath "$module")
recorder=$(realpath "$recorder")
cp "$module" "$work/speed-up.s3m"
head -c $((50001 + 768 + 64000)) /dev/zero > "$work/quarrytn.dat"

now() { date +%s.%N; }

# Seconds of audio in a 16-bit stereo WAV, and its rate.
wav_rate() { od -An -t u4 -j 24 -N 4 "$1" | tr -d ' '; }
wav_seconds() {
  local bytes rate
  bytes=$(stat -c %s "$1")
  rate=$(wav_rate "$1")
  echo "scale=3; ($bytes - 44) / ($rate * 4)" | bc
}

cd "$work"
start=$(now)
status=0
"$recorder" --wav ours.wav --max-seconds "$seconds" > /dev/null || status=$?
ours_time=$(echo "$(now) - $start" | bc)
if [[ $status -ne 124 && $status -ne 0 ]]; then
  echo "compare_openmpt.sh: quarrytone-record ended with status $status" >&2
  exit 1
fi
rate=$(wav_rate ours.wav)

start=$(now)
openmpt123 --batch --quiet --samplerate "$rate" --no-float --end-time "$seconds" \
  -o theirs.wav --force speed-up.s3m > /dev/null
theirs_time=$(echo "$(now) - $start" | bc)

ours_audio=$(wav_seconds ours.wav)
theirs_audio=$(wav_seconds theirs.wav)
printf '%-18s %10s %12s %14s\n' program "audio s" "host s" "audio s/host s"
printf '%-18s %10s %12.3f %14.1f\n' quarrytone-record "$ours_audio" "$ours_time" \
  "$(echo "$ours_audio / $ours_time" | bc -l)"
printf '%-18s %10s %12.3f %14.1f\n' openmpt123 "$theirs_audio" "$theirs_time" \
  "$(echo "$theirs_audio / $theirs_time" | bc -l)"
echo "rate $rate Hz, module $(basename "$module")"
