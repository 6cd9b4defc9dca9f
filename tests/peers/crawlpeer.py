#!/usr/bin/python3
"""Dynamic crawl peer for the tests and benchmarks: a unit's crawl service.

Listens on --host (a 127.0.0.N address) at --port (a free one when 0), prints
"PORT <n>" on standard output once it listens, and serves until it is killed
(or --lifetime seconds have passed, so that a crashed test leaves no server
behind).

It keeps a store of messages (ID, group, text), loaded from --store (a JSON
list of [id, group, text]) and changed by the commands it receives:
  add <id> <group> <length>\\r\\n<text>\\r\\n      "1 ..." or "4 ..." (ID in use)
  change <id> <group> <length>\\r\\n<text>\\r\\n   "1 ..." or "5 ..." (no such ID)
  remove <id>\\r\\n                            "1 ..." or "5 ..." (no such ID)
  list \\r\\n                                  the entries, or "1 ..." when none
  anything else                              "5 ..."
Every reply begins with the line --first-line. Texts are Windows-1252.

Modes:
  normal   answers as above
  silent   accepts connections, reads, never answers

Every byte received is appended to --log as it arrives. --fragment N sends
each reply in pieces of N bytes with --gap-ms between them; --delay-ms waits
before a reply begins; --pause-at N pauses --pause-ms once after the reply's
first N bytes; --line-gap-ms sends the reply a line at a time with that gap;
--close-at N sends the reply's first N bytes and closes the connection;
--answer TEXT answers every command with TEXT after the first line;
--answer-file PATH with the bytes of that file. --reset-at N sends the
reply's first N bytes and resets the connection (RST, not a clean close).
--cut-reply K applies --close-at and --reset-at to the Kth reply of a
connection only, --pause-reply K the pause to the Kth reply only (0: every
reply).
"""
import argparse
import json
import os
import signal
import socket
import socketserver
import struct
import threading
import time


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--mode", default="normal", choices=["normal", "silent"])
    p.add_argument("--store", default=None)
    p.add_argument("--log", default=None)
    p.add_argument("--first-line", default="CRAWL")
    p.add_argument("--fragment", type=int, default=0)
    p.add_argument("--gap-ms", type=float, default=0.0)
    p.add_argument("--delay-ms", type=float, default=0.0)
    p.add_argument("--pause-at", type=int, default=0)
    p.add_argument("--pause-ms", type=float, default=0.0)
    p.add_argument("--line-gap-ms", type=float, default=0.0)
    p.add_argument("--close-at", type=int, default=0)
    p.add_argument("--answer", default=None)
    p.add_argument("--answer-file", default=None)
    p.add_argument("--reset-at", type=int, default=0)
    p.add_argument("--cut-reply", type=int, default=0)
    p.add_argument("--pause-reply", type=int, default=0)
    p.add_argument("--lifetime", type=float, default=600.0)
    return p.parse_args()


ARGS = parse_args()
# The fixed answer's bytes, made before the peer takes its first command, so that a reply of
# many megabytes begins at once on a busy machine too.
FIRST_LINE = (ARGS.first_line + "\r\n").encode("cp1252", "replace")
ANSWER = None
if ARGS.answer_file:
    with open(ARGS.answer_file, "rb") as f:
        ANSWER = FIRST_LINE + f.read()
elif ARGS.answer is not None:
    ANSWER = FIRST_LINE + ARGS.answer.encode("cp1252", "replace")
if not ARGS.host.startswith("127."):
    raise SystemExit("the crawl peer listens on loopback addresses only")

LOCK = threading.Lock()
STORE = []  # [id, group, text] in the order of adding
LISTED = None  # the list reply while the store is unchanged, so that it begins at once


def load_store():
    if ARGS.store:
        with open(ARGS.store, encoding="utf-8") as f:
            for ident, group, text in json.load(f):
                STORE.append([int(ident), group, text])


def log_bytes(data):
    if ARGS.log:
        with LOCK, open(ARGS.log, "ab") as f:
            f.write(data)


def find(ident):
    for i, entry in enumerate(STORE):
        if entry[0] == ident:
            return i
    return -1


def answer(verb, fields, text):
    global LISTED
    with LOCK:
        if verb != "list":
            LISTED = None
        if verb in ("add", "change") and len(fields) == 3:
            ident = int(fields[0])
            at = find(ident)
            if verb == "add":
                if at >= 0:
                    return "4 Message %d already exists\r\n" % ident
                STORE.append([ident, fields[1], text])
                return "1 Message %d added\r\n" % ident
            if at < 0:
                return "5 No message %d\r\n" % ident
            STORE[at] = [ident, fields[1], text]
            return "1 Message %d changed\r\n" % ident
        if verb == "remove" and len(fields) == 1:
            at = find(int(fields[0]))
            if at < 0:
                return "5 No message %s\r\n" % fields[0]
            del STORE[at]
            return "1 Message %s removed\r\n" % fields[0]
        if verb == "list" and not fields:
            if not STORE:
                return "1 No messages\r\n"
            if LISTED is not None:
                return LISTED
            out = []
            for ident, group, text in STORE:
                size = len(text.encode("cp1252", "replace"))
                out.append(" %d %s %d\r\n %s\r\n\r\n" % (ident, group, size, text))
            LISTED = "".join(out)
            return LISTED
    return "5 Syntax error\r\n"


class Handler(socketserver.BaseRequestHandler):
    def setup(self):
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buf = b""
        self.replies = 0

    def read_more(self):
        data = self.request.recv(65536)
        if not data:
            raise EOFError
        log_bytes(data)
        self.buf += data

    def read_line(self):
        while b"\r\n" not in self.buf:
            self.read_more()
        line, self.buf = self.buf.split(b"\r\n", 1)
        return line

    def read_exact(self, n):
        while len(self.buf) < n:
            self.read_more()
        data, self.buf = self.buf[:n], self.buf[n:]
        return data

    def reply(self, text):
        data = ANSWER if ANSWER is not None else FIRST_LINE + text.encode("cp1252", "replace")
        self.replies += 1
        cut = ARGS.cut_reply in (0, self.replies)
        if ARGS.delay_ms:
            time.sleep(ARGS.delay_ms / 1000.0)
        if ARGS.close_at > 0 and cut:
            self.request.sendall(data[:ARGS.close_at])
            raise EOFError
        if ARGS.reset_at > 0 and cut:
            self.request.sendall(data[:ARGS.reset_at])
            self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.request.close()
            raise EOFError
        if ARGS.pause_at > 0 and ARGS.pause_reply in (0, self.replies):
            self.request.sendall(data[:ARGS.pause_at])
            time.sleep(ARGS.pause_ms / 1000.0)
            self.request.sendall(data[ARGS.pause_at:])
            return
        if ARGS.line_gap_ms:
            lines = data.split(b"\r\n")
            for i, line in enumerate(lines):
                if i:
                    time.sleep(ARGS.line_gap_ms / 1000.0)
                self.request.sendall(line + (b"\r\n" if i + 1 < len(lines) else b""))
            return
        step = ARGS.fragment if ARGS.fragment > 0 else len(data)
        for i in range(0, len(data), step):
            if i and ARGS.gap_ms:
                time.sleep(ARGS.gap_ms / 1000.0)
            self.request.sendall(data[i:i + step])

    def handle(self):
        try:
            if ARGS.mode == "silent":
                while True:
                    self.read_more()
            while True:
                words = self.read_line().decode("cp1252", "replace").split(" ")
                verb, fields = words[0], [w for w in words[1:] if w != ""]
                text = ""
                if verb in ("add", "change") and len(fields) == 3 and fields[2].isdigit():
                    text = self.read_exact(int(fields[2])).decode("cp1252", "replace")
                    if self.read_exact(2) != b"\r\n":
                        self.reply("5 Text length does not match\r\n")
                        continue
                try:
                    self.reply(answer(verb, fields, text))
                except ValueError:
                    self.reply("5 Syntax error\r\n")
        except (EOFError, OSError):
            pass


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


def main():
    # Never outlive the test that started us.
    threading.Timer(ARGS.lifetime, lambda: os.kill(os.getpid(), signal.SIGTERM)).start()
    load_store()
    if ARGS.log:
        open(ARGS.log, "wb").close()
    server = Server((ARGS.host, ARGS.port), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *a: os._exit(0))
    main()
