#!/usr/bin/env bash
# Chat stream throughput and added latency through the host.
#
# A loopback HTTPS server sends LINES server-sent-event lines as fast as it
# can; the same stream is read once with curl and once through
# `stream_chat_request` in the test build's zsw-invoke (which routes the
# compiled-in API host to the loopback server). Reports lines per second
# through the host and the time the host adds per line over curl.
#
#   bash bench/stream_throughput.sh [LINES]      (needs: make build-test)
set -euo pipefail
cd "$(dirname "$0")/.."
LINES=${1:-10000}
INVOKE=build-test/zsw-invoke
[[ -x $INVOKE ]] || { echo "build the test build first (make build-test)" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'kill "${SERVER_PID:-}" 2>/dev/null || true; rm -rf "$WORK"' EXIT
HOST=api.orvane.example

# A throw-away CA and a certificate for the API host.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=bench CA" \
  -keyout "$WORK/ca.key" -out "$WORK/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=$HOST" \
  -keyout "$WORK/leaf.key" -out "$WORK/leaf.csr" 2>/dev/null
printf 'subjectAltName=DNS:%s\n' "$HOST" >"$WORK/ext"
openssl x509 -req -in "$WORK/leaf.csr" -CA "$WORK/ca.pem" -CAkey "$WORK/ca.key" -CAcreateserial \
  -days 1 -extfile "$WORK/ext" -out "$WORK/leaf.pem" 2>/dev/null

cat >"$WORK/server.py" <<'PY'
import http.server, ssl, sys
lines, cert, key, portfile = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
body = b"".join(b'data: {"choices":[{"delta":{"content":"token %d "}}]}\n\n' % i for i in range(lines))
body += b"data: [DONE]\n\n"
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length") or 0))
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        view = memoryview(body)
        for i in range(0, len(body), 4096):  # many small writes, as a live stream would
            self.wfile.write(view[i:i + 4096])
            self.wfile.flush()
    def log_message(self, *a): pass
srv = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
open(portfile, "w").write(str(srv.server_address[1]))
srv.serve_forever()
PY
python3 "$WORK/server.py" "$LINES" "$WORK/leaf.pem" "$WORK/leaf.key" "$WORK/port" &
SERVER_PID=$!
for _ in $(seq 100); do [[ -s $WORK/port ]] && break; sleep 0.1; done
PORT=$(cat "$WORK/port")
URL="https://$HOST/v1/chat/completions"

now() { date +%s.%N; }

t0=$(now)
curl -sN --cacert "$WORK/ca.pem" --connect-to "$HOST:443:127.0.0.1:$PORT" -X POST -d '{}' "$URL" >"$WORK/curl.out"
t1=$(now)
ZSW_TEST_CONNECT_TO="$HOST:443:127.0.0.1:$PORT" ZSW_TEST_CA_FILE="$WORK/ca.pem" \
  "$INVOKE" stream_chat_request "{\"req\":{\"url\":\"$URL\",\"method\":\"POST\",\"headers\":{},\"body\":\"{}\"}}" \
  >"$WORK/host.out"
t2=$(now)

chunks=$(grep -c '^event chat-stream-chunk ' "$WORK/host.out" || true)
[[ $chunks -eq $LINES ]] || { echo "expected $LINES chunk events, got $chunks" >&2; exit 1; }
awk -v n="$LINES" -v t0="$t0" -v t1="$t1" -v t2="$t2" 'BEGIN {
  c = t1 - t0; h = t2 - t1
  printf "lines:                 %d\n", n
  printf "curl:                  %.3f s\n", c
  printf "through the host:      %.3f s (%.0f lines/s)\n", h, n / h
  printf "added latency per line: %.1f us\n", (h - c) / n * 1e6
}'
