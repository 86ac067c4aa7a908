# Shared set-up of ./play and ./test: the packages and the build.

# What playing needs (the program and its asset pack), and what the tests need besides.
DEBIAN_PACKAGES="cmake make g++ pkg-config libcairo2-dev libpango1.0-dev libsdl2-dev libsdl2-mixer-dev \
libpugixml-dev nlohmann-json3-dev zlib1g-dev libtiff-dev \
festival festvox-us-slt-hts sox libmp3lame-dev fonts-comfortaa fonts-noto-core fonts-dejavu-core"
DEBIAN_TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xkb-data x11-xkb-utils libx11-dev \
desktop-file-utils appstream dpkg-dev"

# The same outside Debian, by the names the build looks for.
PKG_MODULES="cairo pangocairo fontconfig sdl2 SDL2_mixer libtiff-4 pugixml nlohmann_json zlib"
PROGRAMS="cmake make c++ pkg-config festival sox"
HEADERS="lame/lame.h"
TEST_PKG_MODULES="gtest gmock benchmark x11"
TEST_PROGRAMS="Xvfb xauth desktop-file-validate appstreamcli"

on_debian() { [ -r /etc/debian_version ] && command -v dpkg-query >/dev/null && command -v apt-get >/dev/null; }

# install_missing_packages [test]: the packages for playing, and with "test" those for the tests.
install_missing_packages() {
  if ! on_debian; then
    check_without_apt "${1:-}"
    return
  fi
  local wanted="$DEBIAN_PACKAGES" missing=""
  [ "${1:-}" = test ] && wanted="$wanted $DEBIAN_TEST_PACKAGES"
  for p in $wanted; do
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

# Not Debian: names what the build cannot find, for the system's own package manager.
check_without_apt() {
  local modules="$PKG_MODULES" programs="$PROGRAMS" missing=""
  if [ "${1:-}" = test ]; then
    modules="$modules $TEST_PKG_MODULES"
    programs="$programs $TEST_PROGRAMS"
  fi
  for p in $programs; do command -v "$p" >/dev/null || missing="$missing program:$p"; done
  if command -v pkg-config >/dev/null; then
    for m in $modules; do pkg-config --exists "$m" || missing="$missing pkg-config:$m"; done
  fi
  for h in $HEADERS; do
    printf '#include <%s>\n' "$h" | c++ -E -x c++ - >/dev/null 2>&1 || missing="$missing header:$h"
  done
  [ -z "$missing" ] && return 0
  echo "Not found (install them with your system's package manager):"
  for m in $missing; do echo "  $m"; done
  return 1
}

build_jobs() { echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"; }

# step TEXT LOG COMMAND...: one line for the step; what the command prints goes to LOG, and
# its compiler messages are shown when it fails (in full) or warns.
step() {
  local text=$1 log=$2 start=$SECONDS
  shift 2
  printf '%s ... ' "$text"
  if "$@" >"$log" 2>&1; then
    echo "done ($((SECONDS - start)) s)"
    grep -E "warning:" "$log" >&2 || true
    return 0
  fi
  echo "failed"
  grep -v -E '^\[ *[0-9]+%\]|^(Scanning dependencies|Consolidate compiler)|^make(\[[0-9]+\])?: (Entering|Leaving)|^gmake' "$log" >&2 || true
  echo "(all of it is in $log)" >&2
  return 1
}

# build DIR "WHAT" [TARGETS...] [-- CMAKE OPTIONS...]: configures (Release unless told) and
# builds the targets, or everything.
build() {
  local dir=$1 what=$2 targets=() options=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=(--target "$1"); shift; done
  [ $# -gt 0 ] && shift
  options=("$@")
  mkdir -p "$dir"
  step "Configuring $dir/" "$dir/configure.log" \
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCAKEPARTY_WERROR="${CAKEPARTY_WERROR:-OFF}" "${options[@]}"
  step "Building $what ($(build_jobs) jobs)" "$dir/build.log" cmake --build "$dir" -j "$(build_jobs)" "${targets[@]}"
}
