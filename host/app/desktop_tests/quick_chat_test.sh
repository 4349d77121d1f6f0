#!/usr/bin/env bash
# The running program on a real X server with a window manager: Alt+L shows
# the quick-chat window (size, centred, above, no taskbar button), the next
# press hides it, a held key toggles once; a second start hands over and ends
# with 0; a combination another program holds ends the start with 101.
set -uo pipefail
APP=$1
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d /tmp/zsw-qc.XXXXXX)
fail() { echo "FAIL: $*"; exit 1; }

for n in $(seq 140 199); do [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { DISP=:$n; break; }; done
Xvfb "$DISP" -screen 0 1600x1000x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB=$!
export DISPLAY=$DISP
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$WORK/wm.log" 2>&1 &
WM=$!
export XDG_RUNTIME_DIR=$WORK/run XDG_DATA_HOME=$WORK/data XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache
mkdir -m 700 "$XDG_RUNTIME_DIR"
APP_PID=""
cleanup() { [[ -n $APP_PID ]] && kill "$APP_PID" 2>/dev/null; kill "$WM" "$XVFB" 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT

map_state() { xwininfo -id "$1" | sed -n 's/.*Map State: //p'; }
wait_for() { for _ in $(seq 100); do eval "$1" && return 0; sleep 0.1; done; return 1; }

"$APP" >"$WORK/app.log" 2>&1 &
APP_PID=$!
wait_for '[[ -n $(xdotool search --name "^Zumi Switchyard$" 2>/dev/null) ]]' || fail "main window did not appear"
sleep 1

xdotool key alt+l
wait_for 'QC=$(xdotool search --name "^QuickChat$" 2>/dev/null | head -1); [[ -n $QC ]]' || fail "Alt+L did not open the quick-chat window"
wait_for '[[ $(map_state $QC) == IsViewable ]]' || fail "quick-chat window not shown"
geo=$(xwininfo -id "$QC")
[[ $(sed -n 's/.*Width: //p' <<<"$geo") == 400 && $(sed -n 's/.*Height: //p' <<<"$geo") == 280 ]] || fail "size: $geo"
[[ $(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geo") == 600 && $(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geo") == 360 ]] || fail "not centred: $geo"
state=$(xprop -id "$QC" _NET_WM_STATE)
[[ $state == *_NET_WM_STATE_ABOVE* && $state == *_NET_WM_STATE_SKIP_TASKBAR* ]] || fail "state: $state"

xdotool key alt+l
wait_for '[[ $(map_state $QC) == IsUnMapped ]]' || fail "second press did not hide it"

xdotool keydown alt+l; sleep 1.5; xdotool keyup alt+l
sleep 0.5
[[ $(map_state "$QC") == IsViewable ]] || fail "a held key did not toggle exactly once"

"$APP" "orvane-zsw://cb?code=42" >"$WORK/second.log" 2>&1
code=$?
[[ $code == 0 ]] || fail "second start ended with $code"
kill -0 "$APP_PID" || fail "first instance ended"

kill "$APP_PID"; wait "$APP_PID" 2>/dev/null; APP_PID=""
python3 "$HERE/grab_key.py" >"$WORK/grab.log" 2>&1 &
GRAB=$!
wait_for 'grep -q grabbed "$WORK/grab.log"' || fail "grabber did not start"
timeout 60 "$APP" >"$WORK/taken.log" 2>&1
code=$?
kill "$GRAB"
[[ $code == 101 ]] || { cat "$WORK/taken.log"; fail "taken Alt+L ended with $code, not 101"; }
echo "quick chat desktop test passed"
