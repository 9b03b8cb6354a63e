#!/usr/bin/env python3
# An independent IDLE client: logs in over plain IMAP on 127.0.0.1, waits in IDLE on INBOX and
# prints the wall-clock time in nanoseconds of every EXISTS the server sends.
#   idle_client.py PORT USER < PASSWORD
import socket, sys, time

port, user, password = int(sys.argv[1]), sys.argv[2], sys.stdin.readline().rstrip("\n")
conn = socket.create_connection(("127.0.0.1", port))
lines = conn.makefile("rb")
lines.readline()  # greeting
for tag, command in (("a1", f"LOGIN {user} {password}"), ("a2", "SELECT INBOX")):
    conn.sendall(f"{tag} {command}\r\n".encode())
    while not lines.readline().startswith(tag.encode()):
        pass
conn.sendall(b"a3 IDLE\r\n")
lines.readline()  # "+ idling"
print("ready", flush=True)
for line in lines:
    if line.rstrip().endswith(b"EXISTS"):
        print(time.time_ns(), flush=True)
