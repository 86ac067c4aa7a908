# Sourced by the window benches: an X server of their own, 1920x1080.
#   start_xvfb DIR   starts it (its display number noted in DIR) and sets $display
#   stop_xvfb        ends it (safe to call when it never started)
# The server picks a free display number itself, so runs side by side never collide, and it
# is ready for clients once it has written the number.
xvfb=
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "Xvfb is not installed (apt-get install xvfb)" >&2; exit 1; }
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$1/display" >/dev/null 2>&1 &
  xvfb=$!
  until grep -q . "$1/display" 2>/dev/null; do
    kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  display=:$(head -n1 "$1/display")
}
stop_xvfb() { [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true; }
