# The build's parallelism for ./run, ./test and .ci/run. Sourced with the
# script's arguments: a first argument -jN (or -j N) sets it, else
# CMAKE_BUILD_PARALLEL_LEVEL, else one job per CPU. Leaves QUARRYTONE_JOBS
# set and the arguments after -jN in QUARRYTONE_ARGS.
QUARRYTONE_JOBS=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
case ${1-} in
  -j)
    QUARRYTONE_JOBS=${2-}
    shift $(($# < 2 ? $# : 2))
    ;;
  -j*)
    QUARRYTONE_JOBS=${1#-j}
    shift
    ;;
esac
QUARRYTONE_ARGS=("$@")
if ! [[ $QUARRYTONE_JOBS =~ ^[1-9][0-9]*$ ]]; then
  echo "$(basename "$0"): '$QUARRYTONE_JOBS' is not a number of jobs (-jN, or CMAKE_BUILD_PARALLEL_LEVEL)" >&2
  exit 64
fi
