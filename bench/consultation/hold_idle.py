#!/usr/bin/env python3
"""Holds N idle TCP connections to host:port open until killed: each sends
nothing; one that the server closes is opened again at once."""
import selectors
import socket
import sys

host, port, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
sel = selectors.DefaultSelector()


def open_one():
    s = socket.socket()
    s.setblocking(False)
    s.connect_ex((host, port))
    sel.register(s, selectors.EVENT_READ)


for _ in range(count):
    open_one()
print("holding", count, flush=True)
while True:
    for key, _ in sel.select():
        s = key.fileobj
        try:
            data = s.recv(65536)
        except OSError:
            data = b""
        if not data:
            sel.unregister(s)
            s.close()
            open_one()
