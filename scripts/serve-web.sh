#!/usr/bin/env bash
# Serves the web reader's site on this machine only, at http://127.0.0.1:PORT/.
#
# usage: scripts/serve-web.sh [--port PORT] [--dir SITE]
#   --port PORT  the port (default 8080; 0 lets the system choose one)
#   --dir SITE   the folder to serve (default build-web/site, made by scripts/build-web.sh)
#
# It prints "serving SITE at URL" once it listens, and runs until it is stopped.
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
dir=build-web/site
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    -h|--help) sed -n '2,8p' "$0" | sed -E 's/^# ?//'; exit 0 ;;
    *) echo "serve-web: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ ! -f "$dir/index.html" ]; then
  echo "serve-web: no site in $dir; run scripts/build-web.sh first" >&2
  exit 1
fi

exec python3 - "$dir" "$port" <<'PY'
import functools
import http.server
import sys

directory, port = sys.argv[1], int(sys.argv[2])


class Handler(http.server.SimpleHTTPRequestHandler):
    # The types the reader needs, whatever the system's own table says.
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".html": "text/html; charset=utf-8",
        ".woff2": "font/woff2",
        ".webp": "image/webp",
        ".ogg": "audio/ogg",
        ".webmanifest": "application/manifest+json",
    }

    def end_headers(self):
        # The reader is built often; the browser is told to check for a newer copy.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass  # quiet: the reader fetches some hundred files


server = http.server.ThreadingHTTPServer(
    ("127.0.0.1", port), functools.partial(Handler, directory=directory)
)
print(f"serving {directory} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
