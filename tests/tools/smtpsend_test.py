"""smtpsend end to end, against the test servers of the CTest fixtures.

    /usr/bin/python3 smtpsend_test.py SMTPSEND GROUP

GROUP is the name of one of the test classes below. The servers' state folder
comes from SMTPCLIENT_TEST_STATE: ports.json and proxy_ports.json name the
listeners' ports, mail/N.json and mail/N.eml hold what arrived.
"""

import email
import email.policy
import json
import os
import pathlib
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import uuid
import zlib

SMTPSEND = None
STATE = pathlib.Path(os.environ.get("SMTPCLIENT_TEST_STATE", "."))
RUN_TIMEOUT_S = 120
MAIL_TIMEOUT_S = 10
NOTHING_SENT_WAIT_S = 1.0


def port(listener):
    for name in ("ports.json", "proxy_ports.json"):
        path = STATE / name
        if path.exists():
            ports = json.loads(path.read_text())
            if listener in ports:
                return ports[listener]
    raise unittest.SkipTest(f"listener {listener} is not running")


def recipient(tag):
    """An address of this test alone, so that tests never see each other's mail."""
    return f"{tag}-{uuid.uuid4().hex[:12]}@example.test"


def envelopes_to(address):
    envelopes = []
    for path in sorted((STATE / "mail").glob("[0-9]*.json"), key=lambda p: int(p.stem)):
        envelope = json.loads(path.read_text())
        if address in envelope["rcpt_tos"]:
            envelope["raw_path"] = STATE / "mail" / envelope["raw"]
            envelopes.append(envelope)
    return envelopes


def wait_for_mail(address, count=1):
    deadline = time.monotonic() + MAIL_TIMEOUT_S
    while True:
        envelopes = envelopes_to(address)
        if len(envelopes) >= count or time.monotonic() > deadline:
            return envelopes
        time.sleep(0.05)


def parsed(envelope):
    return email.message_from_bytes(envelope["raw_path"].read_bytes(), policy=email.policy.default)


def body_part(message, content_type):
    """The body part of that type, not an attachment of the same type."""
    [part] = [part for part in message.walk()
              if part.get_content_type() == content_type and part.get_filename() is None]
    return part


def png_bytes():
    """A 2x2 red PNG, made with the standard library."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + b"\xff\x00\x00" * 2 for _ in range(2))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def run(*arguments, env=None, cwd=None):
    environment = dict(os.environ, **(env or {}))
    return subprocess.run([SMTPSEND, *arguments], capture_output=True, text=True, env=environment,
                          cwd=cwd, timeout=RUN_TIMEOUT_S)


def plain_server():
    return ["--server", "127.0.0.1", "--port", str(port("plain")), "--no-tls"]


def starttls_server():
    return ["--server", "127.0.0.1", "--port", str(port("starttls"))]


class ToolTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="smtpsend-test-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def assertExit(self, result, code):
        self.assertEqual(code, result.returncode,
                         f"stdout:\n{result.stdout}\nstderr:\n{result.stderr}")

    def assertNothingSentTo(self, addresses):
        time.sleep(NOTHING_SENT_WAIT_S)
        for address in addresses:
            self.assertEqual([], envelopes_to(address), address)


class Usage(ToolTestCase):
    # Every option the tool offers; --help must document each of them.
    OPTIONS = [
        "server", "port", "from", "to", "cc", "bcc", "subject", "text", "html", "text-file",
        "html-file", "body-encoding", "embed-images", "attach", "inline", "priority", "charset",
        "user", "password-file", "password-env", "oauth2-token", "oauth2-token-env", "no-tls",
        "tls-version", "verify-cert", "verify-status", "proxy", "connect-timeout", "log",
        "log-append", "lang", "async", "repeat", "help", "version",
    ]

    def test_help_documents_every_option_the_parser_knows(self):
        result = run("--help")
        self.assertExit(result, 0)
        for option in self.OPTIONS:
            self.assertIn(f"--{option}", result.stdout)
        for option in self.OPTIONS:
            probe = run(f"--{option}")
            self.assertNotIn("unknown or ambiguous option", probe.stderr, option)
        self.assertExit(run("--version"), 0)

    def test_usage_errors_exit_2_and_send_nothing(self):
        cases = {
            "unknown option": ["--bogus"],
            "missing value": ["--subject"],
            "stray argument": ["extra"],
            "port zero": ["--port", "0"],
            "port too big": ["--port", "65536"],
            "port not a number": ["--port", "25x"],
            "priority": ["--priority", "urgent"],
            "tls version": ["--tls-version", "1.4"],
            "language": ["--lang", "xx"],
            "body encoding": ["--body-encoding", "latin1"],
            "repeat zero": ["--repeat", "0"],
            "proxy scheme": ["--proxy", "http://127.0.0.1:8080"],
            "proxy port": ["--proxy", "socks5://127.0.0.1"],
            "inline without cid": ["--inline", "image.png"],
            "text twice": ["--text", "a", "--text-file", "body.txt"],
            "html twice": ["--html", "a", "--html-file", "body.html"],
            "embed without html file": ["--embed-images"],
            "log append without log": ["--log-append"],
            "log with async": ["--log", str(self.folder / "log"), "--async"],
            "password without user": ["--password-env", "HOME"],
            "two password sources": ["--user", "a", "--password-env", "HOME",
                                     "--password-file", "/dev/null"],
        }
        addresses = []
        for name, extra in cases.items():
            with self.subTest(name):
                address = recipient("usage")
                addresses.append(address)
                result = run(*plain_server(), "--from", "a@example.test", "--to", address, *extra)
                self.assertExit(result, 2)
                self.assertIn("--help", result.stderr)
        for name, arguments in {"no server": ["--from", "a@example.test", "--to", "b@example.test"],
                                "no sender": [*plain_server(), "--to", "b@example.test"],
                                "no recipient": [*plain_server(), "--from", "a@example.test"]}.items():
            with self.subTest(name):
                self.assertExit(run(*arguments), 2)
        self.assertNothingSentTo(addresses)

    def test_refused_input_is_named_and_nothing_is_sent(self):
        missing = str(self.folder / "missing.bin")
        cases = {
            "sender": (["--from", "@example.test"], "@example.test"),
            "to": (["--to", "nobody"], "nobody"),
            "cc": (["--cc", "Name <x@>"], "x@"),
            "bcc": (["--bcc", "@"], "@"),
            "attachment": (["--attach", missing], missing),
            "inline image": (["--inline", f"{missing}=logo"], missing),
            "text file": (["--text-file", missing], missing),
            "password file": (["--user", "alice", "--password-file", missing], missing),
            "password variable": (["--user", "alice", "--password-env", "SMTPSEND_UNSET_VARIABLE"],
                                  "SMTPSEND_UNSET_VARIABLE"),
            "token variable": (["--oauth2-token-env", "SMTPSEND_UNSET_VARIABLE"],
                               "SMTPSEND_UNSET_VARIABLE"),
            "invalid UTF-8": (["--subject", "caf\udce9"], "--subject"),
        }
        addresses = []
        for name, (extra, named) in cases.items():
            with self.subTest(name):
                address = recipient("refused")
                addresses.append(address)
                arguments = [*plain_server(), "--from", "a@example.test", "--to", address, *extra]
                result = run(*arguments)
                self.assertExit(result, 2)
                self.assertIn(named, result.stderr)
                self.assertIn("nothing was sent", result.stderr)
        self.assertNothingSentTo(addresses)


class Delivery(ToolTestCase):
    def test_sample_message_arrives_as_composed(self):
        image = self.folder / "logo.png"
        image.write_bytes(png_bytes())
        attachment = self.folder / "notes.txt"
        attachment.write_bytes(b"first line\nsecond line\n")
        to, cc, bcc = recipient("to"), recipient("cc"), recipient("bcc")
        result = run(*plain_server(), "--from", "Zoë Ångström <zoe@example.test>",
                     "--to", f"山田 太郎 <{to}>", "--cc", cc, "--bcc", bcc,
                     "--subject", "Grüße aus 東京 ✓", "--text", "Hej då",
                     "--html", '<p>Hej då <img src="cid:logo"></p>',
                     "--inline", f"{image}=logo", "--attach", str(attachment),
                     "--priority", "high")
        self.assertExit(result, 0)
        self.assertEqual("result 1: message sent\n", result.stdout)
        [envelope] = wait_for_mail(to)
        self.assertEqual("zoe@example.test", envelope["mail_from"])
        self.assertEqual([to, cc, bcc], envelope["rcpt_tos"])
        message = parsed(envelope)
        self.assertEqual("Grüße aus 東京 ✓", message["Subject"])
        self.assertEqual("Zoë Ångström", message["From"].addresses[0].display_name)
        self.assertEqual("山田 太郎", message["To"].addresses[0].display_name)
        self.assertEqual("Hej då", body_part(message, "text/plain").get_content().strip())
        self.assertIn("cid:logo", body_part(message, "text/html").get_content())
        image_part = body_part(message, "image/png")
        self.assertEqual(png_bytes(), image_part.get_payload(decode=True))
        self.assertEqual("<logo>", image_part["Content-ID"])
        [attached] = [part for part in message.walk() if part.get_filename() == "notes.txt"]
        self.assertEqual(attachment.read_bytes(), attached.get_payload(decode=True))

    def test_body_files_with_embedded_images_in_another_charset(self):
        (self.folder / "logo.png").write_bytes(png_bytes())
        (self.folder / "body.html").write_text('<p>Grüße</p><img src="logo.png">', encoding="utf-8")
        (self.folder / "body.txt").write_text("Grüße aus der Datei", encoding="utf-8")
        to = recipient("files")
        result = run(*plain_server(), "--from", "a@example.test", "--to", to, "--subject", "Grüße",
                     "--text-file", "body.txt", "--html-file", "body.html", "--embed-images",
                     "--charset", "ISO-8859-1", cwd=self.folder)
        self.assertExit(result, 0)
        [envelope] = wait_for_mail(to)
        self.assertIn(b"SUBJECT: =?ISO-8859-1?", envelope["raw_path"].read_bytes().upper())
        message = parsed(envelope)
        self.assertEqual("Grüße", message["Subject"])
        self.assertEqual("Grüße aus der Datei", body_part(message, "text/plain").get_content().strip())
        self.assertIn('src="cid:logo.png"', body_part(message, "text/html").get_content())
        self.assertEqual(png_bytes(), body_part(message, "image/png").get_payload(decode=True))

    def test_failed_sends_exit_1_with_the_result(self):
        refused = run("--server", "127.0.0.1", "--port", str(port("reject_rcpt_5xx")), "--no-tls",
                      "--from", "a@example.test", "--to", recipient("rcpt"), "--text", "x")
        self.assertExit(refused, 1)
        self.assertRegex(refused.stdout, r"^result -\d+: ")
        # TLS is required unless --no-tls is given, and this listener offers none.
        no_tls = run("--server", "127.0.0.1", "--port", str(port("plain")),
                     "--from", "a@example.test", "--to", recipient("notls"), "--text", "x")
        self.assertExit(no_tls, 1)
        self.assertNotIn("result 1", no_tls.stdout)

    def test_unverifiable_certificate_is_refused_only_on_request(self):
        arguments = [*starttls_server(), "--from", "a@example.test", "--text", "x"]
        self.assertExit(run(*arguments, "--to", recipient("noverify")), 0)
        verified = run(*arguments, "--to", recipient("verify"), "--verify-cert")
        self.assertExit(verified, 1)
        self.assertEqual("result -9: the server certificate was not accepted\n", verified.stdout)

    def test_log_file_replaced_or_appended(self):
        log = self.folder / "session.log"
        log.write_text("older content\n")
        arguments = [*plain_server(), "--from", "a@example.test", "--to", recipient("log"),
                     "--text", "x", "--log", str(log)]
        self.assertExit(run(*arguments), 0)
        first = log.read_text(errors="replace")
        self.assertNotIn("older content", first)
        self.assertEqual(1, first.count("Email sent successfully!"))
        self.assertExit(run(*arguments, "--log-append"), 0)
        self.assertEqual(2, log.read_text(errors="replace").count("Email sent successfully!"))

    def test_repeat_sends_each_time_and_summarises(self):
        to = recipient("repeat")
        result = run(*plain_server(), "--from", "a@example.test", "--to", to, "--text", "x",
                     "--repeat", "3")
        self.assertExit(result, 0)
        lines = result.stdout.splitlines()
        self.assertEqual([f"send {n}: result 1: message sent" for n in (1, 2, 3)], lines[:3])
        self.assertRegex(lines[3], r"^delivered 3, failed 0, in [0-9.]+ s \([0-9.]+ messages/s\)$")
        self.assertEqual(3, len(wait_for_mail(to, 3)))


class Login(ToolTestCase):
    def send_as_alice(self, *extra, env=None):
        to = recipient("login")
        result = run(*starttls_server(), "--from", "a@example.test", "--to", to, "--text", "x",
                     "--user", "alice", *extra, env=env)
        return result, to

    def assertDeliveredAsAlice(self, result, to):
        self.assertExit(result, 0)
        [envelope] = wait_for_mail(to)
        self.assertEqual("alice", envelope["auth_user"])
        self.assertTrue(envelope["tls"])

    def test_password_from_file_or_environment_and_bearer_token(self):
        password_file = self.folder / "password"
        password_file.write_text("secret\r\nignored second line\n")
        sources = {
            "password file": (["--password-file", str(password_file)], None),
            "password variable": (["--password-env", "SMTPSEND_PASSWORD"],
                                   {"SMTPSEND_PASSWORD": "secret"}),
            "token variable": (["--oauth2-token-env", "SMTPSEND_TOKEN"],
                               {"SMTPSEND_TOKEN": "test-oauth-token"}),
        }
        for name, (extra, env) in sources.items():
            with self.subTest(name):
                self.assertDeliveredAsAlice(*self.send_as_alice(*extra, env=env))

    def test_password_prompt_on_a_terminal_does_not_echo(self):
        to = recipient("prompt")
        master, slave = pty.openpty()
        process = subprocess.Popen(
            [SMTPSEND, *starttls_server(), "--from", "a@example.test", "--to", to, "--text", "x",
             "--user", "alice"],
            stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0)
        os.close(slave)
        try:
            self.assertTrue(self.read_until(process.stderr.fileno(), b"Password for alice: "))
            os.write(master, b"secret\n")
            stdout, _ = process.communicate(timeout=RUN_TIMEOUT_S)
            echoed = self.drain(master)
        finally:
            os.close(master)
        self.assertEqual(0, process.returncode)
        self.assertEqual(b"result 1: message sent\n", stdout)
        self.assertNotIn(b"secret", echoed)
        self.assertEqual("alice", wait_for_mail(to)[0]["auth_user"])

    @staticmethod
    def read_until(descriptor, text):
        seen = b""
        while text not in seen:
            ready, _, _ = select.select([descriptor], [], [], MAIL_TIMEOUT_S)
            chunk = os.read(descriptor, 256) if ready else b""
            if not chunk:
                return False
            seen += chunk
        return True

    @staticmethod
    def drain(master):
        data = b""
        while select.select([master], [], [], 0.2)[0]:
            try:
                chunk = os.read(master, 1024)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
        return data


class Async(ToolTestCase):
    def test_twenty_queued_sends_all_delivered_once(self):
        to = recipient("async-repeat")
        result = run(*plain_server(), "--from", "a@example.test", "--to", to, "--text", "x",
                     "--async", "--repeat", "20")
        self.assertExit(result, 0)
        lines = result.stdout.splitlines()
        self.assertEqual([f"task {n}: result 1: message sent" for n in range(1, 21)], lines[:20])
        self.assertRegex(lines[20], r"^delivered 20, failed 0, in ")
        time.sleep(NOTHING_SENT_WAIT_S)
        self.assertEqual(20, len(wait_for_mail(to, 20)))

    def test_async_failure_carries_the_localized_library_message(self):
        result = run("--server", "127.0.0.1", "--port", str(port("reject_data_5xx")), "--no-tls",
                     "--from", "a@example.test", "--to", recipient("async-de"), "--text", "x",
                     "--async", "--lang", "de")
        self.assertExit(result, 1)
        self.assertEqual("task 1: result -1: Ein allgemeiner Fehler ist aufgetreten.\n", result.stdout)


class Proxy(ToolTestCase):
    def test_through_socks5_with_login_and_socks4a_by_name(self):
        cases = {
            "socks5_auth": f"socks5://proxyuser:proxypass@127.0.0.1:{port('socks5_auth')}",
            "socks4a": f"socks4a://127.0.0.1:{port('socks4a')}",
        }
        for via, proxy in cases.items():
            with self.subTest(via):
                to = recipient(via)
                result = run("--server", "localhost", "--port", str(port("plain")), "--no-tls",
                             "--proxy", proxy, "--from", "a@example.test", "--to", to, "--text", "x")
                self.assertExit(result, 0)
                self.assertEqual(via, wait_for_mail(to)[0]["via"])


def main():
    global SMTPSEND
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    SMTPSEND, group = sys.argv[1], sys.argv[2]
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(globals()[group])
    outcome = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if outcome.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
