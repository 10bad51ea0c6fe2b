# The Debian packages the build and the tests need, and the install step that
# ./run and ./test share. Sourced, not run.
QUARRYTONE_PACKAGES="cmake g++ make pkg-config git googletest libgtest-dev libbenchmark-dev
  libsdl2-dev libpng-dev libavcodec-dev libavformat-dev libswscale-dev libxxhash-dev
  libdeflate-dev libsndfile1-dev libsamplerate0-dev libfreetype-dev zlib1g-dev console-data fonts-dejavu-core
  help2man"
# Used where present: the video checks (ffmpeg, ffprobe), the speed comparison, the windowed test,
# the DOS build's checks.
QUARRYTONE_OPTIONAL_PACKAGES="ffmpeg openmpt123 xmp xvfb xauth clang libclang-rt-dev dosbox xdotool
  imagemagick x11-utils openbox"
# The layout check that CI runs (scripts/check-format), and what the
# package and release checks use: the .deb (dpkg-dev's dpkg-shlibdeps), the
# archives (zip, unzip), the desktop entry's check, bash completion and lintian.
QUARRYTONE_CHECK_PACKAGES="clang-format dpkg-dev zip unzip desktop-file-utils bash-completion lintian"
# The web page (preset web, ./serve) and its check in headless Chromium.
QUARRYTONE_WEB_PACKAGES="emscripten chromium chromium-driver"

quarrytone_missing_packages() {
  local missing=""
  for p in $QUARRYTONE_PACKAGES "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing="$missing $p"
  done
  echo "$missing"
}

quarrytone_install() {
  local missing
  missing=$(quarrytone_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $missing
  else
    echo "Missing packages. Run: sudo apt-get install$missing" >&2
    return 1
  fi
}
