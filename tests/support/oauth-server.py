#!/usr/bin/env python3
"""A small OAuth 2.0 provider for tests, on 127.0.0.1.

  oauth-server.py serve            print the port on the first line of stdout, then serve
  oauth-server.py browse URL [STATE]
                                   play the browser: follow URL and its redirects, as the user's
                                   browser would after consent; with STATE, the provider's
                                   redirect carries that state in place of the one asked for

Endpoints:
  GET  /authorize    the user "consents" at once: 302 to redirect_uri with code and state
  POST /token        authorization_code (PKCE S256 checked) and refresh_token grants
  POST /introspect   RFC 7662 for Dovecot: {"active": true, "username": ...} for a live token
  POST /control      the test's handle: action=revoke (every refresh token), action=expire
                     (every access token), action=lifetime&seconds=N (of new access tokens)
  GET  /stats        JSON counts of the grants handed out
  POST /flood        a hostile token endpoint: 200 and JSON without end, as fast as it goes
  POST /trickle      a hostile token endpoint: 200 and a JSON answer, one byte every 0.3 s

Tokens are random and live only in this process; the user is the client_id's "username"
parameter given at authorize time (default "kerbo").
"""
import base64
import hashlib
import json
import secrets
import sys
import threading
import time
import urllib.parse
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
STATE = {
    "codes": {},  # code -> dict(challenge, redirect_uri, client_id, user)
    "access": {},  # access token -> user
    "refresh": {},  # refresh token -> user
    "lifetime": 3600,
    "stats": {"authorization_code": 0, "refresh_token": 0, "refused": 0, "introspect": 0},
}


def s256(verifier):
    digest = hashlib.sha256(verifier.encode()).digest()
    return base64.urlsafe_b64encode(digest).rstrip(b"=").decode()


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_json(self, status, body):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def form(self):
        length = int(self.headers.get("Content-Length", "0"))
        fields = urllib.parse.parse_qs(self.rfile.read(length).decode(), keep_blank_values=True)
        return {name: values[0] for name, values in fields.items()}

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = {k: v[0] for k, v in urllib.parse.parse_qs(url.query).items()}
        if url.path == "/stats":
            with LOCK:
                self.send_json(200, STATE["stats"])
            return
        if url.path != "/authorize":
            self.send_json(404, {"error": "not_found"})
            return
        if query.get("response_type") != "code" or query.get("code_challenge_method") != "S256":
            self.send_json(400, {"error": "invalid_request"})
            return
        code = secrets.token_urlsafe(16)
        with LOCK:
            STATE["codes"][code] = {
                "challenge": query["code_challenge"],
                "redirect_uri": query["redirect_uri"],
                "client_id": query["client_id"],
                "user": query.get("login_hint", "kerbo"),
            }
        state = self.headers.get("X-Test-State", query["state"])
        target = query["redirect_uri"] + "?" + urllib.parse.urlencode({"code": code, "state": state})
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        form = self.form()
        if url.path == "/token":
            self.token(form)
        elif url.path == "/introspect":
            with LOCK:
                STATE["stats"]["introspect"] += 1
                user = STATE["access"].get(form.get("token", ""))
            self.send_json(200, {"active": True, "username": user} if user else {"active": False})
        elif url.path in ("/flood", "/trickle"):
            self.hostile(url.path == "/flood")
        elif url.path == "/control":
            with LOCK:
                action = form.get("action")
                if action == "revoke":
                    STATE["refresh"].clear()
                elif action == "expire":
                    STATE["access"].clear()
                elif action == "lifetime":
                    STATE["lifetime"] = int(form["seconds"])
            self.send_json(200, {})
        else:
            self.send_json(404, {"error": "not_found"})

    def hostile(self, flood):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.end_headers()
        answer = b'{"access_token": "' + b"t" * 64 + b'", "token_type": "Bearer"}'
        try:
            if flood:
                self.wfile.write(b'{"access_token": "')
                while True:
                    self.wfile.write(b"x" * 65536)
            for byte in answer:
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(0.3)
        except OSError:
            pass  # the client gave up

    def token(self, form):
        grant = form.get("grant_type")
        with LOCK:
            if grant == "authorization_code":
                issued = STATE["codes"].pop(form.get("code", ""), None)
                if (not issued or issued["redirect_uri"] != form.get("redirect_uri")
                        or issued["client_id"] != form.get("client_id")
                        or issued["challenge"] != s256(form.get("code_verifier", ""))):
                    user = None
                else:
                    user = issued["user"]
            elif grant == "refresh_token":
                user = STATE["refresh"].pop(form.get("refresh_token", ""), None)
            else:
                self.send_json(400, {"error": "unsupported_grant_type"})
                return
            if user is None:
                STATE["stats"]["refused"] += 1
                self.send_json(400, {"error": "invalid_grant",
                                     "error_description": "The grant is not valid"})
                return
            STATE["stats"][grant] += 1
            access, refresh = secrets.token_urlsafe(24), secrets.token_urlsafe(24)
            STATE["access"][access] = user
            STATE["refresh"][refresh] = user
            lifetime = STATE["lifetime"]
        self.send_json(200, {"access_token": access, "token_type": "Bearer",
                             "expires_in": lifetime, "refresh_token": refresh})


def browse(url, state=None):
    request = urllib.request.Request(url)
    if state is not None:
        request.add_header("X-Test-State", state)
    try:
        with urllib.request.urlopen(request, timeout=20) as response:
            print(response.status, response.read().decode(errors="replace"))
    except urllib.error.HTTPError as error:
        print(error.code, error.read().decode(errors="replace"))


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "serve":
        server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        print(server.server_address[1], flush=True)
        server.serve_forever()
    elif len(sys.argv) in (3, 4) and sys.argv[1] == "browse":
        browse(sys.argv[2], sys.argv[3] if len(sys.argv) == 4 else None)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
