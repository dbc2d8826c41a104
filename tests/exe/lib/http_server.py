#!/usr/bin/env python3
"""A loopback HTTP/1.0 server for the network tests.

It listens on 127.0.0.1 on a free port between 20,000 and 32,000 (the
highest a proxy port may have; written to --port-file once it listens) and answers each request from a table of scripted replies, else
from the files under --root, else with 404. Every request's bytes are
appended to --log, one request after another, each followed by a line
"-- end of request". A request whose target is a full URL (as a client
speaks to a proxy) is answered the same way, from the URL's path. With
--tls CERT KEY the server speaks TLS. It stops by itself after --lifetime
seconds, and at once when the file --stop-file appears. With
--connect-tls CERT KEY it also acts as a proxy for "https": a CONNECT
request is answered with 200, the tunnel is spoken as TLS with that
certificate, and the request inside it is answered (and logged) as any
other.

The routes file is JSON: {"/path": {...}} where a reply has
  "raw":   the reply's bytes (status line, headers, body) as text,
  "stall": seconds to wait after sending "raw" before closing,
  "silent": seconds to wait before sending anything,
  "endless": after "raw", bytes "x" without end, until the client closes
             (or at most 30 seconds).
A reply is looked up by the request's whole target (with its query), then
by its path alone.
"""
import argparse
import json
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=".")
    ap.add_argument("--routes")
    ap.add_argument("--log", required=True)
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    ap.add_argument("--connect-tls", nargs=2, metavar=("CERT", "KEY"))
    ap.add_argument("--lifetime", type=float, default=240)
    ap.add_argument("--stop-file")
    args = ap.parse_args()
    lock = threading.Lock()

    def routes():
        if not args.routes or not os.path.exists(args.routes):
            return {}
        with open(args.routes) as f:
            return json.load(f)

    class Handler(socketserver.BaseRequestHandler):
        def handle(self):
            self.serve(self.request)

        def serve(self, sock):
            sock.settimeout(10)
            data = b""
            try:
                while b"\r\n\r\n" not in data and len(data) < 65536:
                    chunk = sock.recv(4096)
                    if not chunk:
                        break
                    data += chunk
            except (OSError, ssl.SSLError):
                return
            with lock:
                with open(args.log, "ab") as f:
                    f.write(data + b"-- end of request\n")
            line = data.split(b"\r\n", 1)[0].decode("latin-1")
            parts = line.split(" ")
            if parts[0] == "CONNECT" and args.connect_tls:
                try:
                    sock.sendall(b"HTTP/1.0 200 Connection established\r\n\r\n")
                    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
                    ctx.load_cert_chain(args.connect_tls[0], args.connect_tls[1])
                    inner = ctx.wrap_socket(sock, server_side=True)
                except (OSError, ssl.SSLError):
                    return
                self.serve(inner)
                try:
                    inner.close()
                except (OSError, ssl.SSLError):
                    pass
                return
            target = parts[1] if len(parts) > 1 else "/"
            if "://" in target:
                rest = target.split("://", 1)[1]
                target = "/" + rest.split("/", 1)[1] if "/" in rest else "/"
            path = urllib.parse.unquote(target.split("?", 1)[0])
            table = routes()
            reply = table.get(target, table.get(path))
            try:
                if reply is not None:
                    time.sleep(reply.get("silent", 0))
                    sock.sendall(reply.get("raw", "").encode("latin-1"))
                    if reply.get("endless"):
                        filler = b"x" * 65536
                        end = time.time() + 30
                        while time.time() < end:
                            sock.sendall(filler)
                    time.sleep(reply.get("stall", 0))
                    return
                file = os.path.join(args.root, path.lstrip("/"))
                if os.path.isfile(file):
                    with open(file, "rb") as f:
                        body = f.read()
                    sock.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
                else:
                    sock.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\nnot here\n")
            except (OSError, ssl.SSLError):
                pass

    class Server(socketserver.ThreadingTCPServer):
        daemon_threads = True
        allow_reuse_address = True

        def get_request(self):
            sock, addr = super().get_request()
            if args.tls:
                ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
                ctx.load_cert_chain(args.tls[0], args.tls[1])
                sock.settimeout(10)
                try:
                    sock = ctx.wrap_socket(sock, server_side=True)
                except (OSError, ssl.SSLError):
                    sock.close()
                    raise OSError("handshake failed")
            return sock, addr

        def handle_error(self, request, client_address):
            pass

    # Ports up to 32,000, the highest that set httpproxyport accepts.
    import random
    server = None
    for _ in range(500):
        try:
            server = Server(("127.0.0.1", random.randint(20000, 32000)), Handler)
            break
        except OSError:
            continue
    if server is None:
        server = Server(("127.0.0.1", 0), Handler)
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(args.port_file + ".tmp", args.port_file)
    started = time.time()

    def watchdog():
        while time.time() - started < args.lifetime:
            if args.stop_file and os.path.exists(args.stop_file):
                break
            time.sleep(0.2)
        server.shutdown()

    threading.Thread(target=watchdog, daemon=True).start()
    server.serve_forever(poll_interval=0.2)
    server.server_close()


if __name__ == "__main__":
    sys.exit(main())
