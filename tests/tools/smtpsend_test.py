"""smtpsend end to end, against the test servers of the CTest fixtures.

    /usr/bin/python3 smtpsend_test.py SMTPSEND GROUP

GROUP names one of the test classes below. The servers' state folder comes
from SMTPCLIENT_TEST_STATE.
"""

import email
import email.policy
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

SMTPSEND = None
STATE = pathlib.Path(os.environ.get("SMTPCLIENT_TEST_STATE", "."))
IMAGE = b"\x89PNG\r\n\x1a\n" + bytes(range(256))


def port(name):
    ports = {}
    for file in ("ports.json", "proxy_ports.json"):
        if (STATE / file).exists():
            ports.update(json.loads((STATE / file).read_text()))
    return ports[name]


def recipient(tag):
    """An address of this test alone, so that tests never see each other's mail."""
    return f"{tag}-{uuid.uuid4().hex[:12]}@example.test"


def mail_to(address, count=1, timeout_s=10):
    deadline = time.monotonic() + timeout_s
    while True:
        envelopes = [json.loads(path.read_text()) for path in (STATE / "mail").glob("[0-9]*.json")]
        envelopes = [envelope for envelope in envelopes if address in envelope["rcpt_tos"]]
        if len(envelopes) >= count or time.monotonic() > deadline:
            return envelopes
        time.sleep(0.05)


def send(listener, to, *extra, env=None, tls=None, cwd=None):
    """smtpsend from a@example.test to `to`; --no-tls unless the listener offers
    STARTTLS, and then --insecure, as the test certificate is self-signed."""
    if tls is None:
        tls = ["--insecure"] if listener.startswith("starttls") else ["--no-tls"]
    return subprocess.run([SMTPSEND, "--server", "127.0.0.1", "--port", str(port(listener)), *tls,
                           "--from", "a@example.test", "--to", to, *extra],
                          env=dict(os.environ, **(env or {})), capture_output=True, text=True,
                          timeout=120, cwd=cwd)


class ToolTestCase(unittest.TestCase):
    def assertExit(self, code, result):
        self.assertEqual(code, result.returncode, result.stdout + result.stderr)


class Usage(ToolTestCase):
    def test_bad_input_exits_2_says_why_and_sends_nothing(self):
        cases = {"unknown option": (["--bogus"], "--help"),
                 "bad recipient": (["--cc", "Name <x@>"], "x@"),
                 "missing file": (["--attach", "/nonexistent/file"], "/nonexistent/file"),
                 "unknown body encoding": (["--body-encoding", "latin1"], "latin1")}
        for name, (extra, named) in cases.items():
            with self.subTest(name):
                to = recipient("refused")
                result = send("plain", to, "--text", "x", *extra)
                self.assertExit(2, result)
                self.assertIn(named, result.stderr)
                self.assertEqual([], mail_to(to, timeout_s=1))


class Delivery(ToolTestCase):
    def test_sample_message_arrives_as_composed(self):
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        (folder / "logo.png").write_bytes(IMAGE)
        (folder / "notes.txt").write_bytes(b"first line\nsecond line\n")
        to, bcc = recipient("to"), recipient("bcc")
        result = send("plain", f"山田 太郎 <{to}>", "--bcc", bcc, "--subject", "Grüße aus 東京 ✓",
                      "--text", "Hej då", "--html", '<p>Hej då <img src="cid:logo"></p>',
                      "--inline", f"{folder}/logo.png=logo", "--attach", f"{folder}/notes.txt")
        self.assertExit(0, result)
        self.assertEqual("result 1: message sent\n", result.stdout)
        [envelope] = mail_to(to)
        self.assertEqual([to, bcc], envelope["rcpt_tos"])
        message = email.message_from_bytes((STATE / "mail" / envelope["raw"]).read_bytes(),
                                           policy=email.policy.default)
        self.assertEqual("Grüße aus 東京 ✓", message["Subject"])
        self.assertEqual("山田 太郎", message["To"].addresses[0].display_name)
        parts = {part.get_filename() or part.get_content_type(): part for part in message.walk()}
        self.assertEqual("Hej då", parts["text/plain"].get_content().strip())
        self.assertEqual(("<logo>", IMAGE), (parts["image/png"]["Content-ID"],
                                              parts["image/png"].get_payload(decode=True)))
        self.assertEqual(b"first line\nsecond line\n", parts["notes.txt"].get_payload(decode=True))


class Files(ToolTestCase):
    def test_password_bodies_and_log_from_files_images_embedded(self):
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        (folder / "logo.png").write_bytes(IMAGE)
        (folder / "page.html").write_text('<p>Hej <img src="logo.png"></p>\n', encoding="utf-8")
        (folder / "notes.txt").write_text("Grüße\n", encoding="utf-8")
        (folder / "password").write_text("secret\nnot part of it\n")
        to = recipient("files")
        result = send("auth_plain_no_tls", to, "--user", "alice", "--password-file", "password",
                      "--text-file", "notes.txt", "--html-file", "page.html", "--embed-images",
                      "--body-encoding", "ansi", "--log", "session.log", cwd=folder)
        self.assertExit(0, result)
        [envelope] = mail_to(to)
        self.assertEqual("alice", envelope["auth_user"])
        message = email.message_from_bytes((STATE / "mail" / envelope["raw"]).read_bytes(),
                                           policy=email.policy.default)
        parts = {part.get_content_type(): part for part in message.walk()}
        self.assertEqual("Grüße", parts["text/plain"].get_content().strip())
        self.assertRegex(parts["text/html"].get_content(), r'<img src="cid:[^"]+">')
        self.assertEqual(IMAGE, parts["image/png"].get_payload(decode=True))
        log = (folder / "session.log").read_text(errors="replace")
        for line in (f"C: RCPT TO:<{to}>", "C: Subject: ", "Email sent successfully!"):
            self.assertIn(line, log)


class Outcome(ToolTestCase):
    def test_one_line_with_the_result_then_why_a_send_failed(self):
        to = recipient("outcome")
        cases = {
            "refused recipient": ("refuse_unknown_user", None, 1,
                                  "result -13: sending data to the server failed\n"
                                  f"Refused at RCPT TO:<{to}>: 550 5.1.1 <{to}>: Recipient address rejected: "
                                  "User unknown\n"),
            "certificate checked by default": ("starttls", [], 1,
                                               "result -9: the server certificate was not accepted\n"
                                               "Send failed: SSL certificate problem: self-signed certificate\n"),
            "accepted": ("plain", None, 0, "result 1: message sent\n"),
        }
        for name, (listener, tls, code, stdout) in cases.items():
            with self.subTest(name):
                result = send(listener, to, "--text", "x", tls=tls)
                self.assertExit(code, result)
                self.assertEqual((stdout, ""), (result.stdout, result.stderr))

    def test_verbose_shows_libcurl_progress(self):
        result = send("plain", recipient("verbose"), "--text", "x", "--verbose")
        self.assertExit(0, result)
        self.assertIn("Connected to 127.0.0.1", result.stderr)


class Login(ToolTestCase):
    def test_password_from_environment_over_starttls(self):
        to = recipient("login")
        self.assertExit(0, send("starttls", to, "--text", "x", "--user", "alice", "--password-env",
                                "SMTPSEND_PASSWORD", env={"SMTPSEND_PASSWORD": "secret"}))
        [envelope] = mail_to(to)
        self.assertEqual(("alice", True), (envelope["auth_user"], envelope["tls"]))


class Async(ToolTestCase):
    def test_queued_sends_all_delivered_once(self):
        to = recipient("async")
        result = send("plain", to, "--text", "x", "--async", "--repeat", "5")
        self.assertExit(0, result)
        self.assertEqual([f"task {n}: result 1: message sent" for n in range(1, 6)],
                         result.stdout.splitlines()[:5])
        time.sleep(1)
        self.assertEqual(5, len(mail_to(to, 5)))


    def test_a_failed_completion_says_why(self):
        result = send("refuse_unknown_user", recipient("async"), "--text", "x", "--async")
        self.assertExit(1, result)
        self.assertEqual("task 1: result -13: sending data to the server failed\n"
                         "task 1: Failed to send the network data.\n", result.stdout)


class Proxy(ToolTestCase):
    def test_through_socks5_with_login(self):
        to = recipient("proxy")
        proxy = f"socks5://proxyuser:proxypass@127.0.0.1:{port('socks5_auth')}"
        self.assertExit(0, send("plain", to, "--text", "x", "--proxy", proxy))
        self.assertEqual("socks5_auth", mail_to(to)[0]["via"])


class Bulk(ToolTestCase):
    def test_kept_connection_with_a_cap(self):
        to = recipient("kept")
        result = send("counted", to, "--text", "x", "--repeat", "5", "--keep-connection",
                      "--max-per-connection", "2")
        self.assertExit(0, result)
        connections = sorted(envelope["connection"] for envelope in mail_to(to, 5))
        self.assertEqual(5, len(connections))
        self.assertEqual(3, len(set(connections)), connections)

    def test_connections_serve_the_queue(self):
        to = recipient("connections")
        self.assertExit(0, send("concurrency_smtpsend", to, "--text", "x", "--async", "--repeat", "8",
                                "--connections", "4", "--keep-connection"))
        envelopes = mail_to(to, 8)
        self.assertEqual(8, len(envelopes))
        self.assertLessEqual(max(int(envelope["open_connections"]) for envelope in envelopes), 4)

    def test_partial_names_the_refused(self):
        to = recipient("partial")
        result = send("refuse_unknown_rcpt", to, "--text", "x", "--to", "unknown@example.test",
                      "--partial")
        self.assertExit(0, result)
        self.assertIn("Refused at RCPT TO:<unknown@example.test>: 550", result.stdout)
        self.assertEqual([to], mail_to(to)[0]["rcpt_tos"])


def main():
    global SMTPSEND
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    SMTPSEND, group = sys.argv[1], sys.argv[2]
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(globals()[group])
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
