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

It answers as a unit does: "PMax:<expect>" once connected, then "PVal:<bytes
read>" as it reads (every --progress-every bytes, and at its last read), so
that it says it has the whole block only once it has read it. With
--hold-count that last count waits for a line on its standard input (before
the line that --reply-when-told waits for). --no-progress, or --repeat, leaves
the progress out.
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
    p.add_argument("--no-progress", action="store_true")
    p.add_argument("--progress-every", type=int, default=64 * 1024)
    p.add_argument("--hold-count", action="store_true")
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
    progress = not args.no_progress and args.repeat is None

    def say(text):
        try:
            conn.sendall(text)
        except OSError:
            pass  # the sender has gone

    if progress:
        say(b"PMax:%d" % args.expect)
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
    told = 0
    last = b""
    want = args.expect if args.stop_at is None else min(args.expect, args.stop_at)
    while got < want:
        try:
            part = conn.recv(min(args.chunk, want - got))
        except OSError:
            part = b""  # the sender reset the connection
        if not part:
            break
        digest.update(part)
        last = (last + part)[-16:]
        got += len(part)
        if progress and got < want and got - told >= args.progress_every:
            say(b"PVal:%d" % got)
            told = got
    print("GOT %d %s %s" % (got, digest.hexdigest(), last.hex()), flush=True)
    if progress:
        if args.hold_count:
            sys.stdin.readline()
        say(b"PVal:%d" % got)
    if args.stop_at is not None:
        signal.pause()
    if args.reply is not None and args.reply_when_told:
        sys.stdin.readline()
    if args.reply is not None:
        say(args.reply.encode("latin-1"))
    try:
        while conn.recv(65536):
            pass
    except OSError:
        pass
    signal.pause()


if __name__ == "__main__":
    main()
