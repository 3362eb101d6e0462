#!/usr/bin/env python3
"""An HTTPS server on 127.0.0.1 for the updater's tests.

Usage: feed_server.py CERT KEY ROUTES_JSON [--for SECONDS]

Prints its port on the first line of standard output, then serves until
standard input closes (with --for, for that many seconds instead: the
run-wide feed of feed_fixture.py). Every request reads ROUTES_JSON afresh,
so a test can change the answers between requests. A
route is {"status": 200, "body": text | "body_file": path, "headers": {...},
"length": true, "chunk": bytes, "pace": seconds, "stall": false}: "length"
false leaves out Content-Length (the body then ends with the connection);
"chunk" writes the body in pieces of that size, "pace" seconds apart (0.01 by
default); "stall" accepts the request and never answers; "hold": path answers
only once a file exists at path (a test's go-ahead).
Unknown paths answer 404. A path /ns/NAME/REST is REST under the answers
of ns/NAME/routes.json beside ROUTES_JSON: test programs sharing one server
keep their answers apart that way.
"""
import http.server
import json
import os
import re
import ssl
import sys
import threading
import time

CERT, KEY, ROUTES = sys.argv[1:4]
LIFETIME_S = float(sys.argv[5]) if sys.argv[4:5] == ["--for"] else None
NAMESPACED = re.compile(r"/ns/([A-Za-z0-9_-]+)(/.*)")


def routes_for(path):
    """The answers that hold for a request path, and the path they are keyed by."""
    path = path.split("?")[0]
    spaced = NAMESPACED.fullmatch(path)
    if not spaced:
        return ROUTES, path
    return os.path.join(os.path.dirname(ROUTES), "ns", spaced.group(1), "routes.json"), spaced.group(2)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        routes_file, path = routes_for(self.path)
        try:
            with open(routes_file, encoding="utf-8") as f:
                routes = json.load(f)
        except FileNotFoundError:
            routes = {}
        route = routes.get(path, {"status": 404, "body": "not here"})
        if route.get("stall"):
            time.sleep(600)
            return
        for _ in range(6000):
            if not route.get("hold") or os.path.exists(route["hold"]):
                break
            time.sleep(0.05)
        if "body_file" in route:
            with open(route["body_file"], "rb") as f:
                body = f.read()
        else:
            body = route.get("body", "").encode("utf-8")
        self.send_response(route.get("status", 200))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        if route.get("length", True) and route.get("status", 200) != 204:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        chunk = route.get("chunk") or len(body) or 1
        for start in range(0, len(body), chunk):
            self.wfile.write(body[start:start + chunk])
            self.wfile.flush()
            # Gives the client one read per piece.
            time.sleep(route.get("pace", 0.01))


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    if LIFETIME_S is not None:
        time.sleep(LIFETIME_S)
    else:
        # Ends with its parent: standard input closes when the test ends.
        sys.stdin.read()


if __name__ == "__main__":
    main()
