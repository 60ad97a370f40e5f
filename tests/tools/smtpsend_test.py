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
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

SMTPSEND = None
STATE = pathlib.Path(os.environ.get("SMTPCLIENT_TEST_STATE", "."))
RUN_TIMEOUT_S = 120
MAIL_TIMEOUT_S = 10
NOTHING_SENT_WAIT_S = 1.0
# The library takes an image's type from its file name; these bytes test the transfer.
IMAGE = b"\x89PNG\r\n\x1a\n" + bytes(range(256))


def port(listener):
    """The listener's port; a KeyError when its fixture did not start it."""
    ports = {}
    for name in ("ports.json", "proxy_ports.json"):
        if (STATE / name).exists():
            ports.update(json.loads((STATE / name).read_text()))
    return ports[listener]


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


def run(*arguments, env=None, cwd=None):
    environment = dict(os.environ, **(env or {}))
    return subprocess.run([SMTPSEND, *arguments], capture_output=True, text=True, env=environment,
                          cwd=cwd, timeout=RUN_TIMEOUT_S)


def server(listener):
    """--server and --port of the listener, with --no-tls unless it offers STARTTLS."""
    tls = [] if listener.startswith("starttls") else ["--no-tls"]
    return ["--server", "127.0.0.1", "--port", str(port(listener)), *tls]


def send(listener, to, *extra, body=("--text", "x"), **options):
    """smtpsend from a@example.test to `to` through the listener."""
    return run(*server(listener), "--from", "a@example.test", "--to", to, *body, *extra, **options)


class ToolTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="smtpsend-test-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def assertExit(self, result, code):
        self.assertEqual(code, result.returncode,
                         f"stdout:\n{result.stdout}\nstderr:\n{result.stderr}")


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
            self.assertNotIn("unknown or ambiguous option", run(f"--{option}").stderr, option)
        self.assertExit(run("--version"), 0)

    def test_bad_input_exits_2_says_why_and_sends_nothing(self):
        missing = str(self.folder / "missing.bin")
        unset = "SMTPSEND_UNSET_VARIABLE"
        # A usage error points to --help; refused input names what was refused.
        cases = {
            "unknown option": (["--bogus"], "--help"),
            "missing value": (["--subject"], "--help"),
            "stray argument": (["extra"], "--help"),
            "port": (["--port", "25x"], "--help"),
            "priority": (["--priority", "urgent"], "--help"),
            "tls version": (["--tls-version", "1.4"], "--help"),
            "language": (["--lang", "xx"], "--help"),
            "body encoding": (["--body-encoding", "latin1"], "--help"),
            "repeat zero": (["--repeat", "0"], "--help"),
            "proxy": (["--proxy", "http://127.0.0.1:8080"], "--help"),
            "inline without cid": (["--inline", "image.png"], "--help"),
            "text twice": (["--text", "a", "--text-file", "body.txt"], "--help"),
            "html twice": (["--html", "a", "--html-file", "body.html"], "--help"),
            "embed without html file": (["--embed-images"], "--help"),
            "log append without log": (["--log-append"], "--help"),
            "log with async": (["--log", str(self.folder / "log"), "--async"], "--help"),
            "password without user": (["--password-env", "HOME"], "--help"),
            "two password sources": (["--user", "a", "--password-env", "HOME",
                                      "--password-file", "/dev/null"], "--help"),
            "sender": (["--from", "@example.test"], "@example.test"),
            "to": (["--to", "nobody"], "nobody"),
            "cc": (["--cc", "Name <x@>"], "x@"),
            "bcc": (["--bcc", "@"], "@"),
            "attachment": (["--attach", missing], missing),
            "inline image": (["--inline", f"{missing}=logo"], missing),
            "text file": (["--text-file", missing], missing),
            "password file": (["--user", "alice", "--password-file", missing], missing),
            "password variable": (["--user", "alice", "--password-env", unset], unset),
            "token variable": (["--oauth2-token-env", unset], unset),
            "invalid UTF-8": (["--subject", "caf\udce9"], "--subject"),
        }
        addresses = []
        for name, (extra, named) in cases.items():
            with self.subTest(name):
                addresses.append(recipient("refused"))
                result = send("plain", addresses[-1], *extra, body=())
                self.assertExit(result, 2)
                self.assertIn(named, result.stderr)
                if named != "--help":
                    self.assertIn("nothing was sent", result.stderr)
        for name, arguments in {"no server": ["--from", "a@example.test", "--to", "b@example.test"],
                                "no sender": [*server("plain"), "--to", "b@example.test"],
                                "no recipient": [*server("plain"), "--from", "a@example.test"]}.items():
            with self.subTest(name):
                self.assertExit(run(*arguments), 2)
        time.sleep(NOTHING_SENT_WAIT_S)
        self.assertEqual([], [address for address in addresses if envelopes_to(address)])


class Delivery(ToolTestCase):
    def test_sample_message_arrives_as_composed(self):
        image = self.folder / "logo.png"
        image.write_bytes(IMAGE)
        attachment = self.folder / "notes.txt"
        attachment.write_bytes(b"first line\nsecond line\n")
        to, cc, bcc = recipient("to"), recipient("cc"), recipient("bcc")
        result = run(*server("plain"), "--from", "Zoë Ångström <zoe@example.test>",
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
        self.assertEqual(IMAGE, image_part.get_payload(decode=True))
        self.assertEqual("<logo>", image_part["Content-ID"])
        [attached] = [part for part in message.walk() if part.get_filename() == "notes.txt"]
        self.assertEqual(attachment.read_bytes(), attached.get_payload(decode=True))

    def test_body_files_with_embedded_images_in_another_charset(self):
        (self.folder / "logo.png").write_bytes(IMAGE)
        (self.folder / "body.html").write_text('<p>Grüße</p><img src="logo.png">', encoding="utf-8")
        (self.folder / "body.txt").write_text("Grüße aus der Datei", encoding="utf-8")
        to = recipient("files")
        result = send("plain", to, "--subject", "Grüße", "--text-file", "body.txt",
                      "--html-file", "body.html", "--embed-images", "--charset", "ISO-8859-1",
                      body=(), cwd=self.folder)
        self.assertExit(result, 0)
        [envelope] = wait_for_mail(to)
        self.assertIn(b"SUBJECT: =?ISO-8859-1?", envelope["raw_path"].read_bytes().upper())
        message = parsed(envelope)
        self.assertEqual("Grüße", message["Subject"])
        self.assertEqual("Grüße aus der Datei", body_part(message, "text/plain").get_content().strip())
        self.assertIn('src="cid:logo.png"', body_part(message, "text/html").get_content())
        self.assertEqual(IMAGE, body_part(message, "image/png").get_payload(decode=True))

    def test_failed_sends_exit_1_with_the_result(self):
        cases = {
            "recipient refused": (server("reject_rcpt_5xx"), [], r"^result -\d+: \S"),
            # TLS is required unless --no-tls is given, and this listener offers none.
            "no TLS": (["--server", "127.0.0.1", "--port", str(port("plain"))], [],
                       r"^result -\d+: \S"),
            "certificate": (server("starttls"), ["--verify-cert"],
                            r"^result -9: the server certificate was not accepted\n\Z"),
            "asynchronous, localized": (server("reject_data_5xx"), ["--async", "--lang", "de"],
                                        r"^task 1: result -1: Ein allgemeiner Fehler ist aufgetreten\.\n\Z"),
        }
        for name, (server_arguments, extra, expected) in cases.items():
            with self.subTest(name):
                result = run(*server_arguments, "--from", "a@example.test", "--to", recipient("failed"),
                             "--text", "x", *extra)
                self.assertExit(result, 1)
                self.assertRegex(result.stdout, expected)

    def test_log_file_replaced_or_appended(self):
        log = self.folder / "session.log"
        log.write_text("older content\n")
        to = recipient("log")
        self.assertExit(send("plain", to, "--log", str(log)), 0)
        self.assertEqual(1, log.read_text(errors="replace").count("Email sent successfully!"))
        self.assertExit(send("plain", to, "--log", str(log), "--log-append"), 0)
        appended = log.read_text(errors="replace")
        self.assertEqual(2, appended.count("Email sent successfully!"))
        self.assertNotIn("older content", appended)

    def test_repeat_sends_each_time_and_summarises(self):
        to = recipient("repeat")
        result = send("plain", to, "--repeat", "3")
        self.assertExit(result, 0)
        lines = result.stdout.splitlines()
        self.assertEqual([f"send {n}: result 1: message sent" for n in (1, 2, 3)], lines[:3])
        self.assertRegex(lines[3], r"^delivered 3, failed 0, in [0-9.]+ s \([0-9.]+ messages/s\)$")
        self.assertEqual(3, len(wait_for_mail(to, 3)))


class Login(ToolTestCase):
    def assertDeliveredAsAlice(self, to):
        [envelope] = wait_for_mail(to)
        self.assertEqual(("alice", True), (envelope["auth_user"], envelope["tls"]))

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
                to = recipient("login")
                self.assertExit(send("starttls", to, "--user", "alice", *extra, env=env), 0)
                self.assertDeliveredAsAlice(to)

    def test_password_prompt_on_a_terminal_does_not_echo(self):
        to = recipient("prompt")
        master, slave = pty.openpty()
        process = subprocess.Popen(
            [SMTPSEND, *server("starttls"), "--from", "a@example.test", "--to", to, "--text", "x",
             "--user", "alice"],
            stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0)
        os.close(slave)
        try:
            prompt = b"Password for alice: "
            self.assertTrue(read_until(process.stderr.fileno(), prompt).endswith(prompt))
            os.write(master, b"secret\n")
            stdout, _ = process.communicate(timeout=RUN_TIMEOUT_S)
            echoed = read_until(master, None, wait_s=0.2)
        finally:
            os.close(master)
        self.assertEqual((0, b"result 1: message sent\n"), (process.returncode, stdout))
        self.assertNotIn(b"secret", echoed)
        self.assertDeliveredAsAlice(to)


def read_until(descriptor, end, wait_s=MAIL_TIMEOUT_S):
    """What the descriptor gives until it ends with `end`, goes quiet for
    wait_s or is closed."""
    seen = b""
    while end is None or not seen.endswith(end):
        try:
            chunk = os.read(descriptor, 256) if select.select([descriptor], [], [], wait_s)[0] else b""
        except OSError:
            chunk = b""
        if not chunk:
            break
        seen += chunk
    return seen


class Async(ToolTestCase):
    def test_twenty_queued_sends_all_delivered_once(self):
        to = recipient("async-repeat")
        result = send("plain", to, "--async", "--repeat", "20")
        self.assertExit(result, 0)
        lines = result.stdout.splitlines()
        self.assertEqual([f"task {n}: result 1: message sent" for n in range(1, 21)], lines[:20])
        self.assertRegex(lines[20], r"^delivered 20, failed 0, in ")
        time.sleep(NOTHING_SENT_WAIT_S)
        self.assertEqual(20, len(wait_for_mail(to, 20)))


class Proxy(ToolTestCase):
    def test_through_socks5_with_login_and_socks4a_by_name(self):
        cases = {
            "socks5_auth": f"socks5://proxyuser:proxypass@127.0.0.1:{port('socks5_auth')}",
            "socks4a": f"socks4a://127.0.0.1:{port('socks4a')}",
        }
        for via, proxy in cases.items():
            with self.subTest(via):
                to = recipient(via)
                # The last --server counts: a name, which a socks4a proxy resolves.
                result = send("plain", to, "--server", "localhost", "--proxy", proxy)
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
