#!/usr/bin/env python3
"""The keys and the release feed of the host's updater tests.

Usage: feed_fixture.py keys|start|stop DIR

keys: makes in DIR a throw-away CA (ca.pem), a certificate for 127.0.0.1
(server.pem, server.key) and two minisign key pairs (test.*, other.*).
start: the keys, then feed_server.py on them, left running for the whole
test run (ctest's fixture "updater_feed"); its port goes to DIR/port. Each
test program serves its own answers under /ns/<its name>/ (see
feed_server.py), so programs running side by side never meet. The server
ends by itself after two hours, so an interrupted run leaves nothing behind
for long.
stop: ends that server and removes DIR.
"""
import os
import shutil
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LIFETIME_S = 2 * 3600


def run(*command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    if done.returncode != 0:
        sys.exit(f"failed: {' '.join(command)}\n{done.stdout.decode(errors='replace')}")


def make_keys(folder):
    os.makedirs(folder, exist_ok=True)
    at = lambda name: os.path.join(folder, name)  # noqa: E731
    with open(at("ext.cnf"), "w", encoding="utf-8") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("openssl", "req", "-x509", *ec, "-keyout", at("ca.key"), "-out", at("ca.pem"), "-days", "2",
        "-subj", "/CN=sorvane-test-ca")
    run("openssl", "req", *ec, "-keyout", at("server.key"), "-out", at("server.csr"), "-subj", "/CN=127.0.0.1")
    run("openssl", "x509", "-req", "-in", at("server.csr"), "-CA", at("ca.pem"), "-CAkey", at("ca.key"),
        "-CAcreateserial", "-out", at("server.pem"), "-days", "2", "-extfile", at("ext.cnf"))
    for name in ("test", "other"):
        run("minisign", "-G", "-W", "-p", at(name + ".pub"), "-s", at(name + ".key"))


def stop(folder):
    try:
        with open(os.path.join(folder, "pid"), encoding="utf-8") as f:
            pid = int(f.read())
        # Only our own server: the number may belong to another process by now.
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            if b"feed_server.py" in f.read():
                os.kill(pid, signal.SIGTERM)
    except (FileNotFoundError, ProcessLookupError, ValueError):
        pass  # no server was left running
    shutil.rmtree(folder, ignore_errors=True)


def start(folder):
    stop(folder)
    make_keys(folder)
    at = lambda name: os.path.join(folder, name)  # noqa: E731
    with open(at("routes.json"), "w", encoding="utf-8") as f:
        f.write("{}")
    with open(at("server.log"), "wb") as log:
        server = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "feed_server.py"), at("server.pem"), at("server.key"),
             at("routes.json"), "--for", str(LIFETIME_S)],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=log, start_new_session=True)
    port = server.stdout.readline().decode().strip()
    if not port.isdigit():
        sys.exit(f"the feed server did not start; see {at('server.log')}")
    with open(at("pid"), "w", encoding="utf-8") as f:
        f.write(str(server.pid))
    with open(at("port"), "w", encoding="utf-8") as f:
        f.write(port)
    print(f"feed on 127.0.0.1:{port}, keys in {folder}")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("keys", "start", "stop"):
        sys.exit(__doc__)
    action, folder = sys.argv[1], os.path.abspath(sys.argv[2])
    {"keys": make_keys, "start": start, "stop": stop}[action](folder)


if __name__ == "__main__":
    main()
