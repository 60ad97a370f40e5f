"""Self-test of the test servers and describe_mail.py, with Python's smtplib
and the curl command line as clients.

    /usr/bin/python3 selftest.py STATE
"""

import base64
import hashlib
import json
import pathlib
import smtplib
import ssl
import subprocess
import sys
import time
import unittest

from describe_mail import describe

STATE = pathlib.Path()
TIMEOUT_S = 5
SENDER = "selftest@example.test"
ALICE = ("alice", "secret")

MESSAGE = b"""\
From: =?utf-8?q?J=C3=B6rg?= <selftest@example.test>\r
To: someone@example.test\r
Subject: =?utf-8?b?R3LDvMOfZQ==?= and\r
 more\r
MIME-Version: 1.0\r
Content-Type: multipart/mixed; boundary="outer-1"\r
\r
--outer-1\r
Content-Type: multipart/alternative; boundary=inner-2\r
\r
--inner-2\r
Content-Type: text/plain; charset=utf-8\r
Content-Transfer-Encoding: quoted-printable\r
\r
Gr=C3=BC=C3=9Fe\r
--inner-2\r
Content-Type: text/html; charset="iso-8859-1"\r
Content-Transfer-Encoding: base64\r
\r
PHA+R3L832U8L3A+\r
--inner-2--\r
--outer-1\r
Content-Type: image/png\r
Content-Disposition: inline; filename="dot.png"\r
Content-ID: <dot@example.test>\r
Content-Transfer-Encoding: base64\r
\r
iVBORw==\r
--outer-1\r
Content-Type: application/octet-stream; name="=?utf-8?q?f=C3=BC.bin?="\r
Content-Disposition: attachment; filename*=utf-8''f%C3%BC.bin\r
Content-Transfer-Encoding: base64\r
\r
AAEC\r
--outer-1--\r
"""

OUTLINE = """\
headers:
  From: Jörg <selftest@example.test>
  To: someone@example.test
  Subject: Grüße and more
  MIME-Version: 1.0
  Content-Type: multipart/mixed; boundary=<boundary>
body:
  multipart/mixed
    multipart/alternative
      text/plain; charset="utf-8"
        transfer-encoding: quoted-printable
        text: "Grüße"
      text/html; charset="iso-8859-1"
        transfer-encoding: base64
        text: "<p>Grüße</p>"
    image/png
      transfer-encoding: base64
      disposition: inline
      filename: dot.png
      content-id: <dot@example.test>
      data: 4 bytes sha256 0f4636c78f65d3639ece5a064b5ae753e3408614a14fb18ab4d7540d2c248543
    application/octet-stream; name="fü.bin"
      transfer-encoding: base64
      disposition: attachment
      filename: fü.bin
      data: 3 bytes sha256 ae4b3280e56e2faf83f414a6e3dabe9d5fbe18976544c05fed121accb85b53fc
"""


def port(name):
    for file in ("ports.json", "proxy_ports.json"):
        ports = json.loads((STATE / file).read_text())
        if name in ports:
            return ports[name]
    raise KeyError(name)


def mail_to(recipient, timeout_s=TIMEOUT_S):
    """The envelope of the first message to recipient, with its raw bytes."""
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        for path in sorted((STATE / "mail").glob("*.json")):
            envelope = json.loads(path.read_text())
            if recipient in envelope["rcpt_tos"]:
                envelope["raw_bytes"] = (STATE / "mail" / envelope["raw"]).read_bytes()
                return envelope
        time.sleep(0.05)
    return None


def connect(listener, host="127.0.0.1", timeout_s=TIMEOUT_S):
    client = smtplib.SMTP(host, port(listener), timeout=timeout_s)
    client.ehlo("selftest")
    return client


def starttls(client, cafile):
    client.starttls(context=ssl.create_default_context(cafile=str(cafile)))
    client.ehlo("selftest")


def plain_response(user, password):
    return base64.b64encode(b"\0" + user.encode() + b"\0" + password.encode()).decode()


def send_with_curl(proxy, host, recipient):
    message = STATE / "selftest-message.eml"
    message.write_bytes(MESSAGE)
    subprocess.run(["curl", "-sS", "--max-time", str(TIMEOUT_S), "--proxy", proxy,
                    f"smtp://{host}:{port('plain')}", "--mail-from", SENDER,
                    "--mail-rcpt", recipient, "-T", str(message)],
                   check=True, timeout=2 * TIMEOUT_S)


class Delivery(unittest.TestCase):
    def test_plain_stores_envelope_and_message(self):
        with connect("plain") as client:
            client.sendmail(SENDER, ["plain-1@example.test", "plain-2@example.test"], MESSAGE)
        mail = mail_to("plain-2@example.test")
        self.assertEqual(("plain", SENDER, ["plain-1@example.test", "plain-2@example.test"]),
                         (mail["listener"], mail["mail_from"], mail["rcpt_tos"]))
        self.assertEqual(MESSAGE, mail["raw_bytes"])
        self.assertEqual((False, "", ""), (mail["tls"], mail["auth_user"], mail["via"]))
        self.assertEqual(OUTLINE, describe(mail["raw_bytes"]))

    def test_starttls_login_mechanisms(self):
        logins = {
            "PLAIN": ("alice", lambda c: c.docmd("AUTH", "PLAIN " + plain_response(*ALICE))),
            "LOGIN": ("björn", lambda c: (c.docmd("AUTH", "LOGIN " + base64.b64encode(
                "björn".encode()).decode()), c.docmd(base64.b64encode(
                    "pässword".encode()).decode()))[-1]),
            "XOAUTH2": ("alice", lambda c: c.docmd("AUTH", "XOAUTH2 " + base64.b64encode(
                b"user=alice\x01auth=Bearer test-oauth-token\x01\x01").decode())),
        }
        for mechanism, (user, login) in logins.items():
            with self.subTest(mechanism), connect("starttls", "localhost") as client:
                starttls(client, STATE / "certs" / "self_signed.pem")
                self.assertEqual(235, login(client)[0])
                recipient = f"login-{mechanism}@example.test"
                client.sendmail(SENDER, [recipient], MESSAGE)
                mail = mail_to(recipient)
                self.assertEqual((True, user), (mail["tls"], mail["auth_user"]))

    def test_wrong_credentials_are_refused_with_535(self):
        wrong = {"PLAIN " + plain_response("alice", "wrong"),
                 "XOAUTH2 " + base64.b64encode(
                     b"user=alice\x01auth=Bearer other-token\x01\x01").decode()}
        for command in wrong:
            with self.subTest(command), connect("starttls", "localhost") as client:
                starttls(client, STATE / "certs" / "self_signed.pem")
                self.assertEqual(535, client.docmd("AUTH", command)[0])

    def test_starttls_required_refuses_mail_before_tls(self):
        with connect("starttls_required") as client:
            self.assertEqual(530, client.mail(SENDER)[0])

    def test_tls_ca_certificate_verifies_against_test_ca(self):
        with connect("tls_ca", "localhost") as client:
            starttls(client, STATE / "certs" / "ca.pem")
            client.login(*ALICE)
            client.sendmail(SENDER, ["tls-ca@example.test"], MESSAGE)
        self.assertTrue(mail_to("tls-ca@example.test")["tls"])

    def test_self_signed_certificate_fails_verification_against_test_ca(self):
        with connect("starttls", "localhost") as client:
            with self.assertRaises(ssl.SSLCertVerificationError):
                starttls(client, STATE / "certs" / "ca.pem")

    def test_auth_without_tls_is_required_and_accepted(self):
        with connect("auth_plain_no_tls") as client:
            self.assertEqual(530, client.mail(SENDER)[0])
            client.rset()
            client.login(*ALICE)
            client.sendmail(SENDER, ["no-tls-login@example.test"], MESSAGE)
        mail = mail_to("no-tls-login@example.test")
        self.assertEqual((False, "alice"), (mail["tls"], mail["auth_user"]))


class Outline(unittest.TestCase):
    def test_header_values_are_decoded_as_a_reader_shows_them(self):
        raw = ("Subject: =?utf-8?q?J=C3=B6rg?=  =?utf-8?B?IQ==?= and =?x-none?q?a?= Grüße\r\n"
               "X-Folded: one\r\n\ttwo\r\n\r\nbody\r\n").encode()
        self.assertEqual("headers:\n"
                         "  Subject (8-bit): Jörg! and =?x-none?q?a?= Grüße\n"
                         "  X-Folded: one\ttwo\n"
                         "body:\n"
                         "  text/plain\n"
                         "    text: \"body\\r\\n\"\n", describe(raw))

    def test_broken_structure_shows_as_defects(self):
        raw = (b"Content-Type: multipart/mixed; boundary=b\r\n\r\nbefore\r\n--b\r\n"
               b"Content-Type: text/plain; charset=x-unknown\r\nX-Note: n\r\n\r\n\xff\r\n")
        self.assertEqual("headers:\n"
                         "  Content-Type: multipart/mixed; boundary=<boundary>\n"
                         "body:\n"
                         "  multipart/mixed\n"
                         "    preamble: \"before\"\n"
                         "    text/plain; charset=\"x-unknown\"\n"
                         "      header X-Note: n\n"
                         "      undecodable-text: x-unknown\n"
                         "      data: 1 bytes sha256 " + hashlib.sha256(b"\xff").hexdigest() + "\n"
                         "    defect: CloseBoundaryNotFoundDefect\n", describe(raw))


class Faults(unittest.TestCase):
    def test_rejections_answer_their_command(self):
        expected = {"mail": (451, 550), "rcpt": (451, 550), "data": (451, 554)}
        for command, codes in expected.items():
            for kind, code in zip(("4xx", "5xx"), codes):
                with self.subTest(f"{command} {kind}"), connect(f"reject_{command}_{kind}") as client:
                    reply = client.mail(SENDER)
                    if command != "mail":
                        reply = client.rcpt("faults@example.test")
                    if command == "data":
                        reply = client.data(MESSAGE)
                    self.assertEqual(code, reply[0])
        self.assertIsNone(mail_to("faults@example.test", timeout_s=0.2))

    def test_drop_in_data_closes_the_connection(self):
        with connect("drop_in_data") as client:
            with self.assertRaises(smtplib.SMTPServerDisconnected):
                client.sendmail(SENDER, ["dropped@example.test"], MESSAGE)

    def test_drop_in_large_data_closes_within_the_message(self):
        large = MESSAGE + b"x" * (1024 * 1024) + b"\r\n"
        with connect("drop_in_large_data") as client:
            with self.assertRaises((smtplib.SMTPServerDisconnected, ConnectionError)):
                client.sendmail(SENDER, ["dropped-large@example.test"], large)

    def test_starttls_garbage_breaks_the_handshake(self):
        client = smtplib.SMTP("127.0.0.1", port("starttls_garbage"), timeout=TIMEOUT_S)
        client.ehlo("selftest")
        self.assertTrue(client.has_extn("starttls"))
        with self.assertRaises(ssl.SSLError):
            client.starttls(context=ssl._create_unverified_context())
        client.close()

    def test_stall_greeting_never_greets(self):
        with self.assertRaises(smtplib.SMTPServerDisconnected):
            smtplib.SMTP("127.0.0.1", port("stall_greeting"), timeout=0.5)

    def test_stall_after_greeting_never_answers_ehlo(self):
        client = smtplib.SMTP("127.0.0.1", port("stall_after_greeting"), timeout=0.5)
        with self.assertRaises(smtplib.SMTPServerDisconnected):
            client.ehlo("selftest")
        client.close()


class Proxies(unittest.TestCase):
    def test_each_proxy_relays_to_the_plain_listener(self):
        cases = [
            ("socks5", "socks5h://127.0.0.1:{}", "localhost"),
            ("socks5_auth", "socks5://proxyuser:proxypass@127.0.0.1:{}", "127.0.0.1"),
            ("dante", "socks4://127.0.0.1:{}", "127.0.0.1"),
            ("dante", "socks5h://127.0.0.1:{}", "localhost"),
            ("socks4a", "socks4a://127.0.0.1:{}", "localhost"),
            ("socks4a", "socks4://127.0.0.1:{}", "127.0.0.1"),
        ]
        for proxy, url, host in cases:
            scheme = url.split(":")[0]
            recipient = f"proxy-{proxy}-{scheme}@example.test"
            with self.subTest(recipient):
                send_with_curl(url.format(port(proxy)), host, recipient)
                mail = mail_to(recipient)
                self.assertEqual(proxy, mail["via"])
                self.assertEqual(OUTLINE, describe(mail["raw_bytes"]))

    def test_socks5_auth_refuses_a_wrong_password(self):
        with self.assertRaises(subprocess.CalledProcessError):
            send_with_curl(f"socks5://proxyuser:wrong@127.0.0.1:{port('socks5_auth')}",
                           "127.0.0.1", "proxy-refused@example.test")


if __name__ == "__main__":
    STATE = pathlib.Path(sys.argv.pop(1))
    unittest.main(verbosity=2)
