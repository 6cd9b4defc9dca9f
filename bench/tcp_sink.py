#!/usr/bin/env python3
"""A loopback unit that takes a TCP send whole: it listens on 127.0.0.1, prints
"PORT <n>", and for each connection reads until the peer closes or EXPECTED
bytes have come, then prints "GOT <bytes>" and reads on to the close.

    tcp_sink.py EXPECTED
"""
import socket
import sys


def main():
    expected = int(sys.argv[1])
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    print("PORT %d" % server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        got = 0
        told = False
        buffer = bytearray(1 << 20)
        view = memoryview(buffer)
        while True:
            n = conn.recv_into(view)
            if n <= 0:
                break
            got += n
            if not told and got >= expected:
                print("GOT %d" % got, flush=True)
                told = True
        if not told:
            print("GOT %d" % got, flush=True)
        conn.close()


if __name__ == "__main__":
    main()
