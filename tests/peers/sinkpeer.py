#!/usr/bin/python3
"""A unit that takes one block over TCP, for the tests that bound the sender's memory.

Listens on --host (a 127.0.0.N address), prints "PORT <n>" on standard output once
it listens, accepts one connection and reads it --chunk bytes at a time until
--expect bytes are in or the sender closes. It then prints
"GOT <bytes> <sha256 hex> <last 16 bytes hex>" and keeps the connection open
until it is killed (or --lifetime seconds have passed, so that a crashed test
leaves no peer behind). With --reply TEXT it sends TEXT once all is in; with
--reply-when-told as well, only once a line comes on its standard input.
With --repeat TEXT it sends TEXT every --every-ms milliseconds from the
connection on (a unit that says the same progress again and again). With
--stop-at N it reads N bytes and then no more (a unit that stops reading near
the end); it prints "GOT" then as well.
"""
import argparse
import hashlib
import signal
import socket
import sys
import threading
import time


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--expect", type=int, required=True)
    p.add_argument("--chunk", type=int, default=256 * 1024)
    p.add_argument("--reply", default=None)
    p.add_argument("--reply-when-told", action="store_true")
    p.add_argument("--lifetime", type=float, default=300.0)
    p.add_argument("--repeat", default=None)
    p.add_argument("--every-ms", type=int, default=300)
    p.add_argument("--stop-at", type=int, default=None)
    args = p.parse_args()
    if not args.host.startswith("127."):
        raise SystemExit("the sink peer listens on loopback addresses only")
    signal.signal(signal.SIGALRM, lambda *_: sys.exit(2))
    signal.alarm(int(args.lifetime))

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind((args.host, 0))
    server.listen(1)
    print("PORT %d" % server.getsockname()[1], flush=True)
    conn, _ = server.accept()
    if args.repeat is not None:
        def repeat():
            try:
                while True:
                    conn.sendall(args.repeat.encode("latin-1"))
                    time.sleep(args.every_ms / 1000.0)
            except OSError:
                pass
        threading.Thread(target=repeat, daemon=True).start()
    digest = hashlib.sha256()
    got = 0
    last = b""
    want = args.expect if args.stop_at is None else min(args.expect, args.stop_at)
    while got < want:
        part = conn.recv(min(args.chunk, want - got))
        if not part:
            break
        digest.update(part)
        last = (last + part)[-16:]
        got += len(part)
    print("GOT %d %s %s" % (got, digest.hexdigest(), last.hex()), flush=True)
    if args.stop_at is not None:
        signal.pause()
    if args.reply is not None and args.reply_when_told:
        sys.stdin.readline()
    if args.reply is not None:
        conn.sendall(args.reply.encode("latin-1"))
    while conn.recv(65536):
        pass
    signal.pause()


if __name__ == "__main__":
    main()
