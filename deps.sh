# Shared set-up of ./play and ./test: the Debian packages and the build.
DEBIAN_PACKAGES="cmake make g++ pkg-config libcairo2-dev libpango1.0-dev libsdl2-dev libsdl2-mixer-dev \
libpugixml-dev nlohmann-json3-dev zlib1g-dev libtiff-dev libgtest-dev libgmock-dev libbenchmark-dev \
festival festvox-us-slt-hts sox libmp3lame-dev fonts-comfortaa fonts-noto-core fonts-dejavu-core \
xvfb xauth xkb-data x11-xkb-utils"

install_missing_packages() {
  local missing=""
  for p in $DEBIAN_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" = 0 ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >/dev/null
  else
    echo "Missing packages. Run as root:"
    echo "  apt-get install -y$missing"
    return 1
  fi
}

# build [DIR [CMAKE OPTIONS...]]: configures and builds, in build/ by default (Release).
build() {
  local dir=${1:-build} jobs
  [ $# -gt 0 ] && shift
  jobs=$(nproc 2>/dev/null || echo 2)
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null && cmake --build "$dir" -j"$jobs"
}
