#!/usr/bin/python3
"""FTP peer for the tests and benchmarks: pyftpdlib on loopback.

Prints "PORT <n>" on standard output once it listens, then serves until it is
killed (or --lifetime seconds have passed, so that a crashed test leaves no
server behind).

Without --units it serves one address, 127.0.0.1, from --root in one of these
modes:
  normal       a plain server (any user, write access to --root)
  silent       accepts connections and never says a word
  close-retr   closes the session after sending --limit bytes of a RETR
  close-stor   closes the session after receiving --limit bytes of a STOR
  stall-stor   stops reading a STOR's data after the first chunk
  hold-stor    reads a STOR's data only once the client has closed its end:
               every byte is acknowledged while the unit holds it unread
  unit         LIST answers as a unit does: "LISTING OF <folder>" (blank
               for the top folder), then one line per folder (its name,
               as "[NAME]" on disk) and "NAME   SIZE" per file, one byte a
               character (a name on disk that is no UTF-8 goes out byte for byte)

With --processes K (K > 1, with --units) the units are shared among K processes, each
serving every K-th address on the common port, as units that each have a processor
of their own would; the workers end with the first one (the one that printed the port).

With --units FILE (JSON) it plays many units at once: every unit has its own
loopback address 127.0.0.N, all on the one port, each with its own root
folder, scripted SITE replies, faults and command log:

  {"units": [{"address": "127.0.0.5", "root": "/tmp/x/5", "log": "/tmp/x/5.log",
              "password": null, "listing": "unit", "boot": true, "home": "",
              "model": "ZU7310VO", "state": 1, "fade_out": 25, "crawl": "NO CRAWL",
              "replies": {"STATE": "201 STATE: {arg} not found."},
              "faults": [{"command": "STOR", "argument": "B.OVL", "skip": 0,
                          "times": 1, "action": "reply", "reply": "550 No room."}]}]}

  boot      the unit has a "[boot]" folder for firmware
  home      the folder a login starts in (below the root)
  rate      bytes per second its transfers move at, evenly (0: as fast as
            they can)
  rcvbuf    the receive buffer of its data connections, in bytes (0: the
            system's own, which grows as it reads)
  grow      the receive buffer a store's data connection takes after its
            first read, in bytes, as a system grows one that holds bytes
            unread (0: none)
  stall     a store reads this many bytes (at its rate), logs "STOPPED <bytes
            read>" and reads no more (0: never)
  queue     log, before a store's "TRANSFER" line, "QUEUED <bytes>": the most
            its end of the data connection held unread, as its system counted
            before each read and at the close
  mode      one of the modes above, for this unit alone (normal when absent)
  idle      seconds without a command after which it ends the session with
            "421 Control connection timed out." (0: the server's 600)
  replies   SITE reply templates by command word, with {arg}, {model},
            {state}, {fade_out} and {crawl}.
  faults    applied to the commands that match (command word as the server
            names it: "USER", "STOR", "SITE STATE", ...; "CONNECT" for the
            greeting; argument a shell pattern, any when absent), after
            letting "skip" of them pass, "times" times (0: always):
              reply        answer "reply" instead of running the command
              delay        wait "seconds", then run it (the commands that
                           come meanwhile wait behind it, in order; for
                           "CONNECT", the greeting)
              close        close the session without an answer
              silent       never answer
              close-after  run it, then close the session
              cut          run the transfer, but close the session after
                           "bytes" bytes of data
              trickle      run the transfer (RETR or LIST), sending its data a
                           line at a time with "seconds" between the lines
                           (its first "bytes" bytes at once)
              late-226     run the transfer, but hold its final reply back for
                           "seconds" after its data ("bytes" given: a STOR keeps
                           only that many)
              long         answer LIST with "bytes" bytes of made-up file lines
                           ("LOGO0000001.OVL  1", 20 bytes each), made as they go
              cut-226      run the transfer (STOR, RETR or LIST), but close its
                           data connection after "bytes" bytes and answer
                           "226 Transfer complete." all the same (a stored
                           file keeps those bytes)
              cut-reply    the same for RETR or LIST, answered "reply" once the
                           file "until" is in the unit's root (at once without it)
  log       every command line received (PASS masked), and one line per
            transfer: "TRANSFER <cmd> <name> <bytes> complete|cut".

SITE commands, as a unit answers them (the defaults of the templates):
  FADEIN f            200 FADEIN: f.
  FADEOUT f           200 FADEOUT: f FRAMES: <fade_out>.
  CUE f               200 CUE: f.
  SCHEDULE_ENABLE f   200 SCHEDULE_ENABLE: f.
  SCHEDULE_DISABLE f  200 SCHEDULE_DISABLE: f.
  STATE f             200 STATE: <state> FADE_OUT: <fade_out>.
  PROD_INFO           200 PROD_INFO: <model>.
  CRAWL_ST            200 CRAWL_ST: <crawl>.
  REBOOT ...          200 UNIT WILL REBOOT WHEN FTP SESSION TERMINATES.
  ECHO text           200 text
  FAIL                550 Site command failed.
"""
import argparse
import ctypes
import fcntl
import fnmatch
import json
import logging
import os
import signal
import socket
import struct
import termios
import threading
import warnings

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import FTPServer


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--root", default=".")
    p.add_argument("--mode", default="normal",
                   choices=["normal", "silent", "close-retr", "close-stor", "stall-stor", "hold-stor", "unit"])
    p.add_argument("--banner", default="pyftpdlib ready.")
    p.add_argument("--anon-password", default=None,
                   help="the password every login must give")
    p.add_argument("--limit", type=int, default=65536)
    p.add_argument("--lifetime", type=float, default=600.0)
    p.add_argument("--units", default=None, help="JSON file of the units to play")
    p.add_argument("--processes", type=int, default=1,
                   help="processes the units are shared among (each serves every K-th address)")
    return p.parse_args()


ARGS = parse_args()

DEFAULT_REPLIES = {
    "FADEIN": "200 FADEIN: {arg}.",
    "FADEOUT": "200 FADEOUT: {arg} FRAMES: {fade_out}.",
    "CUE": "200 CUE: {arg}.",
    "SCHEDULE_ENABLE": "200 SCHEDULE_ENABLE: {arg}.",
    "SCHEDULE_DISABLE": "200 SCHEDULE_DISABLE: {arg}.",
    "STATE": "200 STATE: {state} FADE_OUT: {fade_out}.",
    "PROD_INFO": "200 PROD_INFO: {model}.",
    "CRAWL_ST": "200 CRAWL_ST: {crawl}.",
    "REBOOT": "200 UNIT WILL REBOOT WHEN FTP SESSION TERMINATES.",
    "ECHO": "200 {arg}",
    "FAIL": "550 Site command failed.",
}


class Unit:
    def __init__(self, config):
        self.address = config["address"]
        self.root = os.path.abspath(config["root"])
        self.password = config.get("password")
        self.listing = config.get("listing", "unit")
        self.home = config.get("home", "")
        self.rate = int(config.get("rate", 0))
        self.rcvbuf = int(config.get("rcvbuf", 0))
        self.queue = bool(config.get("queue", False))
        self.grow = int(config.get("grow", 0))
        self.stall = int(config.get("stall", 0))
        self.mode = config.get("mode", "normal")
        self.idle = float(config.get("idle", 0))
        self.values = {
            "model": config.get("model", "ZU7310VO"),
            "state": config.get("state", 1),
            "fade_out": config.get("fade_out", 25),
            "crawl": config.get("crawl", "NO CRAWL"),
        }
        self.replies = dict(DEFAULT_REPLIES)
        self.replies.update({k.upper(): v for k, v in config.get("replies", {}).items()})
        self.faults = [dict(f, seen=0, used=0) for f in config.get("faults", [])]
        self.log_path = config.get("log")
        self._log = open(self.log_path, "a", encoding="latin-1", errors="replace") if self.log_path else None
        if config.get("boot", False):
            os.makedirs(os.path.join(self.root, "[boot]"), exist_ok=True)

    def log(self, text):
        if self._log:
            self._log.write(text.replace("\r", "\\r").replace("\n", "\\n") + "\n")
            self._log.flush()

    def fault_for(self, cmd, arg):
        for f in self.faults:
            if f.get("command", "").upper() != cmd:
                continue
            pattern = f.get("argument")
            if pattern is not None and not fnmatch.fnmatchcase(arg, pattern):
                continue
            f["seen"] += 1
            if f["seen"] <= f.get("skip", 0):
                continue
            if f.get("times", 0) and f["used"] >= f["times"]:
                continue
            f["used"] += 1
            return f
        return None


def load_units():
    if ARGS.units:
        with open(ARGS.units, encoding="utf-8") as fh:
            return [Unit(s) for s in json.load(fh)["units"]]
    mode = ARGS.mode
    return [Unit({"address": "127.0.0.1", "root": ARGS.root, "password": ARGS.anon_password,
                  "listing": "unit" if mode == "unit" else "normal", "mode": mode})]


UNITS = load_units()
UNIT_BY_ADDRESS = {u.address: u for u in UNITS}


class UnitAuthorizer(DummyAuthorizer):
    """Any user name; the unit's password when it has one."""

    def validate_authentication(self, username, password, handler):
        required = handler.unit.password
        if required is not None and password != required:
            raise AuthenticationFailed("Authentication failed.")

    def get_home_dir(self, username):
        return ""

    def has_user(self, username):
        return True

    def has_perm(self, username, perm, path=None):
        return True

    def get_perms(self, username):
        return "elradfmwMT"

    def get_msg_login(self, username):
        return "Login successful."

    def get_msg_quit(self, username):
        return "Goodbye."

    def impersonate_user(self, username, password):
        pass

    def terminate_impersonation(self, username):
        pass


class PeerDTP(DTPHandler):
    sent = 0
    _pacer = None
    most_queued = 0

    def _count_queued(self):
        """Takes the most this end has held unread, by the system's count."""
        if not self.cmd_channel.unit.queue or not self.receive or self._closed:
            return
        try:
            queued = struct.unpack("i", fcntl.ioctl(self.socket, termios.FIONREAD, b"\0\0\0\0"))[0]
        except OSError:
            return
        self.most_queued = max(self.most_queued, queued)

    def __init__(self, sock, cmd_channel):
        DTPHandler.__init__(self, sock, cmd_channel)
        if cmd_channel.short_store is not None and not self._closed:
            self.small_window()
        elif cmd_channel.unit.rcvbuf > 0 and not self._closed:
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, cmd_channel.unit.rcvbuf)

    def _limit(self):
        cut = self.cmd_channel.cut_bytes
        if cut is not None:
            return cut
        mode = self.cmd_channel.unit.mode
        if mode in ("close-retr", "close-stor"):
            return ARGS.limit
        return None

    def send(self, data):
        trickle = self.cmd_channel.trickle
        prompt = self.cmd_channel.trickle_after - self.sent
        if trickle is not None and not self.receive and prompt > 0:
            n = DTPHandler.send(self, data[:prompt])
            self.sent += n or 0
            return n
        if trickle is not None and not self.receive:
            end = data.find(b"\n")
            if end >= 0:
                data = data[:end + 1]
            n = DTPHandler.send(self, data)
            self.sent += n or 0
            if n and not self._closed and self._pacer is None:
                self.del_channel()
                self._pacer = self.ioloop.call_later(trickle, lambda: self._resume(self.ioloop.WRITE),
                                                     _errback=self.handle_error)
            return n
        short = self.cmd_channel.short_send
        if short is not None and not self.receive:
            room = short - self.sent
            until = self.cmd_channel.short_until
            if room <= 0 and until and not os.path.exists(os.path.join(self.cmd_channel.unit.root, until)):
                # Held, looked at again shortly.
                if self._pacer is None:
                    self.del_channel()
                    self._pacer = self.ioloop.call_later(0.01, lambda: self._resume(self.ioloop.WRITE),
                                                         _errback=self.handle_error)
                return 0
            if room <= 0:
                # Ends the data connection as though it were all, and confirms it (or says it
                # was cut).
                self.cmd_channel.short_send = None
                self.transfer_finished = False
                self._resp = (self.cmd_channel.short_reply, lambda *a, **k: None)
                self.close()
                return 0
            data = data[:room]
        limit = self._limit()
        if limit is not None and not self.receive:
            room = limit - self.sent
            if room <= 0:
                self._close_all()
                return 0
            data = data[:room]
        n = DTPHandler.send(self, data)
        self.sent += n or 0
        if n:
            self._pace(n, self.ioloop.WRITE)
        return n

    def small_window(self):
        # A small window, so that what the client counts as carried is close
        # to what the unit has read (and a cut leaves it bytes unacknowledged).
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 32768)

    def handle_read(self):
        short = self.cmd_channel.short_store
        if short is not None and self.receive:
            room = short - self.tot_bytes_received
            if room <= 0:
                self.cmd_channel.short_store = None
                self.handle_close()  # ends the data connection and answers 226
                return
            self.ac_in_buffer_size = min(65536, room)
            DTPHandler.handle_read(self)
            return
        if self.cmd_channel.unit.mode == "hold-stor" and self.receive and not self._released:
            if not self._client_closed():
                # Looked at again shortly; the client's close ends the hold.
                self.del_channel()
                self._pacer = self.ioloop.call_later(0.01, lambda: self._resume(self.ioloop.READ),
                                                     _errback=self.handle_error)
                return
            self._released = True
        if self.cmd_channel.unit.stall > 0 and self.receive:
            self._read_until_stalled()
            return
        if self.cmd_channel.unit.mode == "stall-stor" and self.tot_bytes_received > 0:
            # Stop reading: the client's writes back up and stall.
            self.modify_ioloop_events(0)
            return
        before = self.tot_bytes_received
        self._count_queued()
        DTPHandler.handle_read(self)
        if before == 0 and self.receive and self.cmd_channel.unit.grow > 0 and not self._closed:
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, self.cmd_channel.unit.grow)
        limit = self._limit()
        if limit is not None and self.receive and self.tot_bytes_received >= limit:
            self._close_all()
            return
        if self.receive and self.tot_bytes_received > before:
            self._pace(self.tot_bytes_received - before, self.ioloop.READ)

    handle_read_event = handle_read

    def _read_until_stalled(self):
        room = self.cmd_channel.unit.stall - self.tot_bytes_received
        if room > 0:
            before = self.tot_bytes_received
            self.ac_in_buffer_size = min(65536, room)
            DTPHandler.handle_read(self)
            if self.tot_bytes_received < self.cmd_channel.unit.stall:
                self._pace(self.tot_bytes_received - before, self.ioloop.READ)
        if self.tot_bytes_received >= self.cmd_channel.unit.stall and not self._closed:
            self.del_channel()
            self.cmd_channel.unit.log("STOPPED %d" % self.tot_bytes_received)

    _released = False

    def _client_closed(self):
        """True once the client has ended its side (the connection is in CLOSE_WAIT)."""
        info = self.socket.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 8)
        return info[0] == 8  # TCP_CLOSE_WAIT

    def _pace(self, n, events):
        """Pauses the channel for as long as n bytes take at the unit's rate."""
        rate = self.cmd_channel.unit.rate
        if rate <= 0 or self._closed or self._pacer is not None:
            return
        self.del_channel()
        self._pacer = self.ioloop.call_later(n / float(rate), lambda: self._resume(events),
                                             _errback=self.handle_error)

    def _resume(self, events):
        self._pacer = None
        if not self._closed:
            self.add_channel(events=events)

    def close(self):
        if self._pacer is not None and not self._pacer.cancelled:
            self._pacer.cancel()
        self._pacer = None
        if self.cmd_channel.unit.queue and self.receive and not self._closed:
            self._count_queued()
            self.cmd_channel.unit.log("QUEUED %d" % self.most_queued)
        DTPHandler.close(self)

    def _close_all(self):
        cmd = self.cmd_channel
        try:
            self.close()
        finally:
            cmd.close()


SITE_WORDS = ["FADEIN", "FADEOUT", "CUE", "SCHEDULE_ENABLE", "SCHEDULE_DISABLE", "STATE",
              "PROD_INFO", "CRAWL_ST", "REBOOT", "ECHO", "FAIL"]


class PeerHandler(FTPHandler):
    proto_cmds = FTPHandler.proto_cmds.copy()
    for _word in SITE_WORDS:
        proto_cmds["SITE " + _word] = dict(perm=None, auth=True, arg=None, help="unit command")

    unit = None
    cut_bytes = None
    trickle = None
    trickle_after = 0
    short_store = None
    short_send = None
    short_reply = "226 Transfer complete."
    short_until = None
    long_listing = None

    def store_short(self, n):
        """Keeps the next store to n bytes, in a small window; the data
        connection is often made (after PASV) before the STOR comes."""
        self.short_store = n
        if self.data_channel is not None and not self.data_channel._closed:
            self.data_channel.small_window()

    def handle(self):
        self.unit = UNIT_BY_ADDRESS.get(self.socket.getsockname()[0])
        if self.unit is None:
            self.close()
            return
        self.unit.log("CONNECT")
        fault = self.unit.fault_for("CONNECT", "")
        if self.unit.mode == "silent" or (fault and fault.get("action") == "silent"):
            return
        if fault and fault.get("action") == "close":
            self.close()
            return
        if fault and fault.get("action") == "delay":
            self.ioloop.call_later(float(fault.get("seconds", 1.0)), self._greet, _errback=self.handle_error)
            return
        self._greet()

    def _greet(self):
        if self._closed:
            return
        FTPHandler.handle(self)
        self._arm_idle()

    _idle_call = None

    def _arm_idle(self):
        """This unit ends a session idle for "idle" seconds with 421."""
        if self.unit is None or self.unit.idle <= 0 or self._closed:
            return
        if self._idle_call is not None and not self._idle_call.cancelled:
            self._idle_call.cancel()
        self._idle_call = self.ioloop.call_later(self.unit.idle, self._idle_over, _errback=self.handle_error)

    def _idle_over(self):
        self._idle_call = None
        if not self._closed and self.data_channel is None:
            self.respond("421 Control connection timed out.")
            self.close_when_done()

    def handle_timeout(self):
        if self.unit is not None and self.unit.mode == "silent":
            return
        FTPHandler.handle_timeout(self)

    def found_terminator(self):
        if self.unit is not None:
            raw = b"".join(self._in_buffer).decode("latin-1")
            if raw.split(" ")[0].upper() == "PASS":
                raw = "PASS ******"
            self.unit.log(raw)
        FTPHandler.found_terminator(self)
        self._arm_idle()

    _held = None  # commands received while a delayed one waits

    def pre_process_command(self, line, cmd, arg):
        if self._held is not None:
            self._held.append((line, cmd, arg))
            return None
        site_cmd, site_arg = cmd, arg
        if cmd == "SITE" and arg:
            site_cmd = "SITE %s" % arg.split(" ")[0].upper()
            site_arg = line[len(site_cmd) + 1:]
        fault = self.unit.fault_for(site_cmd, site_arg)
        if fault is None:
            return FTPHandler.pre_process_command(self, line, cmd, arg)
        action = fault.get("action", "reply")
        if action == "reply":
            self.respond(fault.get("reply", "550 Refused."))
        elif action == "delay":
            self._held = []

            def later():
                held, self._held = self._held, None
                if self._closed:
                    return
                FTPHandler.pre_process_command(self, line, cmd, arg)
                for item in held:
                    if self._closed:
                        return
                    self.pre_process_command(*item)
            self.ioloop.call_later(float(fault.get("seconds", 1.0)), later, _errback=self.handle_error)
        elif action == "close":
            self.close()
        elif action == "silent":
            pass
        elif action == "close-after":
            FTPHandler.pre_process_command(self, line, cmd, arg)
            if self.data_channel is None:
                self.close_when_done()
            else:
                self._close_after_transfer = True
        elif action == "cut":
            self.cut_bytes = int(fault.get("bytes", 65536))
            FTPHandler.pre_process_command(self, line, cmd, arg)
        elif action == "late-226":
            self.late_final = float(fault.get("seconds", 1.0))
            if cmd == "STOR" and fault.get("bytes"):
                self.store_short(int(fault["bytes"]))
            FTPHandler.pre_process_command(self, line, cmd, arg)
        elif action == "trickle":
            self.trickle = float(fault.get("seconds", 0.5))
            self.trickle_after = int(fault.get("bytes", 0))
            FTPHandler.pre_process_command(self, line, cmd, arg)
        elif action == "long" and cmd == "LIST":
            self.long_listing = int(fault.get("bytes", 65536))
            FTPHandler.pre_process_command(self, line, cmd, arg)
        elif action == "cut-226":
            if cmd == "STOR":
                self.store_short(int(fault.get("bytes", 65536)))
            else:
                self.short_send = int(fault.get("bytes", 65536))
            self.short_reply = "226 Transfer complete."
            self.short_until = None
            FTPHandler.pre_process_command(self, line, cmd, arg)
        elif action == "cut-reply" and cmd != "STOR":
            self.short_send = int(fault.get("bytes", 65536))
            self.short_reply = fault.get("reply", "426 Connection closed; transfer aborted.")
            self.short_until = fault.get("until")
            FTPHandler.pre_process_command(self, line, cmd, arg)
        return None

    _close_after_transfer = False
    late_final = None

    def respond(self, resp, *args, **kwargs):
        late = self.late_final
        if late is not None and resp[:3] in ("226", "250"):
            self.late_final = None
            self.ioloop.call_later(late, lambda: self._closed or FTPHandler.respond(self, resp, *args, **kwargs),
                                   _errback=self.handle_error)
            return
        FTPHandler.respond(self, resp, *args, **kwargs)

    def _on_dtp_close(self):
        self.trickle = None
        self.trickle_after = 0
        FTPHandler._on_dtp_close(self)
        if self._close_after_transfer:
            self.close_when_done()
        self._arm_idle()

    def log_transfer(self, cmd, filename, receive, completed, elapsed, bytes):
        self.unit.log("TRANSFER %s %s %d %s" % (cmd, os.path.basename(filename), bytes,
                                                "complete" if completed else "cut"))
        FTPHandler.log_transfer(self, cmd, filename, receive, completed, elapsed, bytes)

    def handle_auth_success(self, home, password, msg_login):
        FTPHandler.handle_auth_success(self, self.unit.root, password, msg_login)
        if self.unit.home:
            self.fs.cwd = "/" + self.unit.home

    def _site_reply(self, word, arg):
        values = dict(self.unit.values, arg=arg)
        self.respond(self.unit.replies[word].format(**values))

    def ftp_SITE_FADEIN(self, line):
        self._site_reply("FADEIN", line)

    def ftp_SITE_FADEOUT(self, line):
        self._site_reply("FADEOUT", line)

    def ftp_SITE_CUE(self, line):
        self._site_reply("CUE", line)

    def ftp_SITE_SCHEDULE_ENABLE(self, line):
        self._site_reply("SCHEDULE_ENABLE", line)

    def ftp_SITE_SCHEDULE_DISABLE(self, line):
        self._site_reply("SCHEDULE_DISABLE", line)

    def ftp_SITE_STATE(self, line):
        self._site_reply("STATE", line)

    def ftp_SITE_PROD_INFO(self, line):
        self._site_reply("PROD_INFO", line)

    def ftp_SITE_CRAWL_ST(self, line):
        self._site_reply("CRAWL_ST", line)

    def ftp_SITE_REBOOT(self, line):
        self._site_reply("REBOOT", line)

    def ftp_SITE_ECHO(self, line):
        self._site_reply("ECHO", line)

    def ftp_SITE_FAIL(self, line):
        self._site_reply("FAIL", line)

    def ftp_LIST(self, path):
        if self.long_listing is not None:
            total, self.long_listing = self.long_listing, None
            self.push_dtp_data(LongListing(total), isproducer=True, cmd="LIST")
            return path
        if self.unit.listing == "dos":
            return self._dos_list(path)
        if self.unit.listing != "unit":
            return FTPHandler.ftp_LIST(self, path)
        try:
            names = sorted(os.listdir(path))
        except OSError as err:
            self.respond("550 %s." % err.strerror)
            return None
        cwd = self.fs.fs2ftp(path).rstrip("/")
        lines = ["LISTING OF " + cwd.rsplit("/", 1)[-1]]
        for name in names:
            full = os.path.join(path, name)
            if os.path.isdir(full):
                lines.append(name)
            else:
                lines.append("%s   %d" % (name, os.path.getsize(full)))
        data = b"".join(unit_bytes(line) + b"\r\n" for line in lines)
        self.push_dtp_data(data, isproducer=False, cmd="LIST")
        return path


    def _dos_list(self, path):
        """The listing as IIS gives it in its DOS form: the name from the 40th column on, as
        it is, leading blanks and all."""
        try:
            names = sorted(os.listdir(path))
        except OSError as err:
            self.respond("550 %s." % err.strerror)
            return None
        lines = []
        for name in names:
            full = os.path.join(path, name)
            if os.path.isdir(full):
                lines.append("01-01-24  12:00PM       <DIR>          " + name)
            else:
                lines.append("01-01-24  12:00PM %20d %s" % (os.path.getsize(full), name))
        data = b"".join(unit_bytes(line) + b"\r\n" for line in lines)
        self.push_dtp_data(data, isproducer=False, cmd="LIST")
        return path


class LongListing:
    """A producer of made-up listing lines, total bytes in all, 20 bytes a line."""

    def __init__(self, total):
        self.left = total
        self.n = 0

    def more(self):
        if self.left <= 0:
            return b""
        lines = []
        for _ in range(min(4096, (self.left + 19) // 20)):
            self.n += 1
            lines.append(b"LOGO%07d.OVL  1\r\n" % self.n)
        chunk = b"".join(lines)[:self.left]
        self.left -= len(chunk)
        return chunk


def unit_bytes(text):
    """A listing line as a unit sends it: one byte a character, so that a name on disk that
    is no UTF-8 (os.listdir gives its bytes as surrogates) goes out byte for byte."""
    try:
        return text.encode("latin-1", "surrogateescape")
    except UnicodeEncodeError:
        return text.encode("latin-1", "replace")


def listen_all(port):
    """One listening socket per unit address, all on one port (0: any)."""
    socks = []
    try:
        for unit in UNITS:
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            socks.append(s)
            s.bind((unit.address, port))
            s.listen(128)
            port = s.getsockname()[1]
        return socks
    except OSError:
        for s in socks:
            s.close()
        return None


def bind_units():
    for _ in range(50):
        socks = listen_all(0)
        if socks is not None:
            return socks
    raise SystemExit("no common port for the units")


def serve_silent(socks):
    held = []
    while True:
        for s in socks:
            s.setblocking(False)
            try:
                conn, _ = s.accept()
                held.append(conn)  # kept open, never answered
            except BlockingIOError:
                pass
        threading.Event().wait(0.01)


def share_units(socks):
    """Forks the other workers; returns the listening sockets this process serves."""
    count = min(ARGS.processes, len(socks))
    first = os.getpid()
    for k in range(1, count):
        if os.fork() == 0:
            # A worker ends with the first process, however that ends.
            ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
            if os.getppid() != first:
                os._exit(0)
            threading.Timer(ARGS.lifetime, lambda: os._exit(0)).start()
            mine = socks[k::count]
            for s in socks:
                if s not in mine:
                    s.close()
            return mine
    mine = socks[0::count]
    for s in socks:
        if s not in mine:
            s.close()
    return mine


def main():
    logging.basicConfig(level=logging.ERROR)
    warnings.filterwarnings("ignore")
    # Never outlive the test that started us.
    threading.Timer(ARGS.lifetime, lambda: os.kill(os.getpid(), signal.SIGTERM)).start()
    socks = bind_units()
    port = socks[0].getsockname()[1]
    if not ARGS.units and ARGS.mode == "silent":
        print("PORT %d" % port, flush=True)
        serve_silent(socks)
        return
    first = os.getpid()
    if ARGS.units and ARGS.processes > 1:
        socks = share_units(socks)
    handler = PeerHandler
    handler.authorizer = UnitAuthorizer()
    handler.banner = ARGS.banner
    handler.dtp_handler = PeerDTP
    handler.use_sendfile = False
    handler.timeout = 600
    handler.auth_failed_timeout = 0.1
    ioloop = IOLoop()
    servers = []
    for s in socks:
        server = FTPServer(s, handler, ioloop=ioloop)
        server.max_cons = 1024
        server.max_cons_per_ip = 0
        servers.append(server)
    if os.getpid() == first:
        print("PORT %d" % port, flush=True)
    servers[0].serve_forever(handle_exit=True)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *a: os._exit(0))
    main()
