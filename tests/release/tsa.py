#!/usr/bin/python3
"""An RFC 3161 timestamp server for the release test: `openssl ts -reply` behind HTTP on
127.0.0.1, on a port of the system's choosing.

    tsa.py CONFIG PORT_FILE

CONFIG is an `openssl ts` configuration whose default TSA section names the signer, its key
and its serial file. The port is written to PORT_FILE once the server listens. Each POST of a
timestamp query (application/timestamp-query) is answered with the reply that openssl makes;
the server runs until it is ended.
"""
import http.server
import os
import subprocess
import sys
import tempfile

CONFIG, PORT_FILE = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        """Answers one timestamp query with openssl's reply, or 500 when openssl fails."""
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with tempfile.TemporaryDirectory() as tmp:
            qpath, rpath = os.path.join(tmp, "q.tsq"), os.path.join(tmp, "r.tsr")
            with open(qpath, "wb") as f:
                f.write(query)
            done = subprocess.run(["openssl", "ts", "-reply", "-config", CONFIG, "-queryfile",
                                   qpath, "-out", rpath], capture_output=True)
            if done.returncode != 0:
                sys.stderr.write(done.stderr.decode(errors="replace"))
                self.send_response(500)
                self.end_headers()
                return
            with open(rpath, "rb") as f:
                reply = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(PORT_FILE + ".partial", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(PORT_FILE + ".partial", PORT_FILE)
server.serve_forever()
