#!/usr/bin/env bash
# Runs every test tier inside the services they need: an X server (Xvfb) with
# a light window manager, a D-Bus session and an unlocked gnome-keyring.
# Prints one closing summary line per runner; exits non-zero when any fails.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

if [[ -z "${ZSW_TEST_SESSION:-}" ]]; then
  export ZSW_TEST_SESSION=1
  exec dbus-run-session -- bash "$0" "$@"
fi

LOGS=$(mktemp -d /tmp/zsw-tests.XXXXXX)
export ZSW_TEST_LOGS=$LOGS

# X server
export DISPLAY=:${ZSW_TEST_DISPLAY:-97}
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp -br >"$LOGS/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$LOGS/openbox.log" 2>&1 &
WM_PID=$!

# Secret Service with an unlocked login collection. The daemon keeps its
# keyrings in a directory of this run, so a fresh login collection is made
# and unlocked with the test password, whatever the user's own keyring holds.
# The password goes in on standard input (an empty input makes no login
# collection at all).
export ZSW_KEYRING_PASSWORD=${ZSW_KEYRING_PASSWORD:-zsw-test}
KEYRING_DIR=$(mktemp -d /tmp/zsw-keyring.XXXXXX)
printf '%s' "$ZSW_KEYRING_PASSWORD" |
  XDG_DATA_HOME="$KEYRING_DIR" gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$LOGS/keyring.log" 2>&1 &
KEYRING_PID=$!

cleanup() {
  kill "$KEYRING_PID" "$WM_PID" "$XVFB_PID" 2>/dev/null || true
  rm -rf "$KEYRING_DIR"
}
trap cleanup EXIT

secrets_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 100); do secrets_owned && break; sleep 0.1; done
# A locked collection would make the tests wait for an unlock prompt: check
# that a store and a lookup go through without one before any test runs.
probe="zsw-probe-$$"
if printf 'ok' | timeout 30 secret-tool store --label="$probe" service "$probe" account "$probe" &&
  [[ "$(timeout 30 secret-tool lookup service "$probe" account "$probe")" == ok ]]; then
  timeout 30 secret-tool clear service "$probe" account "$probe" || true
else
  echo "run-tests: the Secret Service has no unlocked login collection (see $LOGS/keyring.log)" >&2
  exit 1
fi

status=0

echo "== ctest"
ctest --test-dir build-test --output-on-failure -j "$(nproc)" --timeout 300 2>&1 | tee "$LOGS/ctest.log" | tail -n 40
[[ ${PIPESTATUS[0]} -eq 0 ]] || status=1

echo "== vitest"
(cd web && npx vitest run --reporter=default --reporter=json --outputFile="$LOGS/vitest.json") >"$LOGS/vitest.log" 2>&1
v=$?
tail -n 30 "$LOGS/vitest.log"
node -e '
  const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  console.log(`vitest: ${r.numPassedTests} passed, ${r.numFailedTests} failed`);
' "$LOGS/vitest.json" || echo "vitest: 0 passed, 1 failed"
[[ $v -eq 0 ]] || status=1

if [[ -f e2e/package.json ]]; then
  echo "== e2e"
  (cd e2e && npm test --silent) 2>&1 | tee "$LOGS/e2e.log" | tail -n 40
  [[ ${PIPESTATUS[0]} -eq 0 ]] || status=1
fi

exit $status
