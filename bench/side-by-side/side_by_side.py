#!/usr/bin/env python3
"""Kerbo beside its floors, in one X session on one Dovecot (started by side_by_side.sh):

  - start to window shown and start to the first check's title, warm (the median of
    SIDE_BY_SIDE_STARTS starts, three unless set), for Kerbo with 1 and with 32 configurations,
    for the fair floor with 1 and 32 connections (to its window, and to every connection in
    IDLE) and for the bare tray window;
  - over an idle stretch, with all of them running at once beside an independent IDLE client:
    resident and unique memory (smaps_rollup), CPU time (utime + stime, in clock ticks, and
    the run time in ns of schedstat, summed over the threads) and wake-ups (voluntary +
    nonvoluntary context switches of all threads), each Kerbo beside the fair floor with as
    many connections;
  - delivery to the title "Kerbo - NEW Mail" of both Kerbos and to the fair floors' EXISTS
    title, each beside the independent client's EXISTS for the same delivery (median and p95).

  side_by_side.py KERBO BARE_WINDOW FAIR_FLOOR FINGERPRINT IDLE_CLIENT WORK IMAP_PORT
                  IDLE_SECONDS DELIVERIES < PASSWORD

WORK/config1 and WORK/config32 hold the settings of the two Kerbos (XDG_CONFIG_HOME); the
independent client, both Kerbos and both fair floors watch the INBOX of user1.
"""
import collections
import glob
import os
import random
import statistics
import subprocess
import sys
import threading
import time

NEW_MAIL, NO_NEW_MAIL = "Kerbo - NEW Mail", "Kerbo - NO NEW Mail"
RESET = "Kerbo - No New Mail"  # the title Reset All Counters leaves until the next check
BARE_TITLE = "Bare tray window"
FLOOR_IDLE, FLOOR_EXISTS = "Fair floor - idle", "Fair floor - EXISTS "
COUNTS = (1, 32)
TICKS = os.sysconf("SC_CLK_TCK")


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def window_title(window):
    result = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True)
    return result.stdout.rstrip("\n")


def visible_windows(pid):
    return xdotool("search", "--onlyvisible", "--pid", str(pid))


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.002)
    raise SystemExit(f"side_by_side: {what} did not happen within {seconds} s")


def window_titled(pid, title):
    for window in visible_windows(pid):
        if window_title(window) == title:
            return window
    return None


def start(command, config_home=None, first_title=None, stdin_text=None):
    """Starts the program (a list: the program and its arguments), with stdin_text on its
    standard input where given; the milliseconds to its first visible window and to the window
    titled first_title, and the process."""
    env = dict(os.environ)
    if config_home:
        # Its own runtime folder too: the two Kerbos run at once on one display, and a second
        # Kerbo in the same runtime folder hands over to the first and ends.
        env["XDG_CONFIG_HOME"] = config_home
        env["XDG_RUNTIME_DIR"] = os.path.join(config_home, "run")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    began = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL,
                               stdin=subprocess.PIPE if stdin_text else subprocess.DEVNULL)
    if stdin_text:
        process.stdin.write(stdin_text.encode() + b"\n")
        process.stdin.close()
    wait_until(lambda: visible_windows(process.pid), 60, f"a window of {command[0]}")
    shown = time.monotonic()
    checked = shown
    if first_title:
        wait_until(lambda: window_titled(process.pid, first_title), 90, f"title {first_title}")
        checked = time.monotonic()
    return (shown - began) * 1000, (checked - began) * 1000, process


def stop(process):
    process.terminate()
    process.wait(10)


def median_of_starts(command, config_home=None, first_title=None, stdin_text=None):
    shown, checked = [], []
    for _ in range(int(os.environ.get("SIDE_BY_SIDE_STARTS", "3"))):
        to_window, to_title, process = start(command, config_home, first_title, stdin_text)
        shown.append(to_window)
        checked.append(to_title)
        stop(process)
    return statistics.median(shown), statistics.median(checked)


def rollup_kib(pid):
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                fields[parts[0].rstrip(":")] = int(parts[1])
    return {"Rss": fields["Rss"], "Pss": fields["Pss"],
            "Private": fields["Private_Clean"] + fields["Private_Dirty"]}


def rss_by_mapping(pid):
    """Resident KiB per mapped file (by name), anonymous memory as "[anonymous]"."""
    sizes = collections.Counter()
    name = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            parts = line.split()
            if parts[0] == "Rss:":
                sizes[name] += int(parts[1])
            elif not parts[0].endswith(":"):  # a mapping's header: address range first
                name = os.path.basename(parts[5]) if len(parts) > 5 else "[anonymous]"
    return sizes


def where_rss_goes(pid, floor_pid, floor_name, least_kib=128):
    """Prints the mappings by which Rss differs from the floor's, largest first: those above
    it, then those the floor has more of."""
    own, floor = rss_by_mapping(pid), rss_by_mapping(floor_pid)
    names = set(own) | set(floor)
    difference = {name: own[name] - floor[name] for name in names
                  if abs(own[name] - floor[name]) >= least_kib}
    print(f"  Rss beside the {floor_name}'s, by mapping (at least {least_kib} KiB each way;"
          f" {sum(own.values()) - sum(floor.values())} KiB in all):")
    for name, kib in sorted(difference.items(), key=lambda item: -item[1]):
        print(f"    {name:40} {kib:+7} KiB")


def cpu_ms(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 // TICKS  # utime, stime


def run_ns(pid):
    """Time on the CPU in ns, summed over the live threads (the first field of schedstat)."""
    total = 0
    for schedstat in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(schedstat) as line:
                total += int(line.read().split()[0])
        except FileNotFoundError:  # a thread that ended meanwhile
            pass
    return total


def wakeups(pid):
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as lines:
                for line in lines:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:  # a thread that ended meanwhile
            pass
    return total


def ratio(value, floor):
    return f"{value / floor:.2f} x" if floor else "-"


FIGURES = ("Rss", "Pss", "Private", "CPU ms", "run ms", "wake-ups")


def idle_stretch(processes, seconds):
    """processes: name -> pid, the bare window first. Prints memory, CPU and wake-ups, and
    returns them by name."""
    before = {name: (cpu_ms(pid), run_ns(pid), wakeups(pid)) for name, pid in processes.items()}
    time.sleep(seconds)
    bare = None
    figures = {}
    print(f"\nidle stretch of {seconds} s, all at once:")
    print(f"  {'':34} {'Rss KiB':>9} {'Pss KiB':>9} {'Private':>9} {'CPU ms':>7}"
          f" {'run ms':>8} {'wake-ups':>9}   ratio to the bare window (Rss, Pss, Private)")
    for name, pid in processes.items():
        memory = rollup_kib(pid)
        figures[name] = dict(memory)
        figures[name]["CPU ms"] = cpu_ms(pid) - before[name][0]
        figures[name]["run ms"] = (run_ns(pid) - before[name][1]) / 1e6
        figures[name]["wake-ups"] = wakeups(pid) - before[name][2]
        bare = bare or memory
        ratios = ", ".join(ratio(memory[k], bare[k]) for k in ("Rss", "Pss", "Private"))
        f = figures[name]
        print(f"  {name:34} {f['Rss']:9} {f['Pss']:9} {f['Private']:9} {f['CPU ms']:7}"
              f" {f['run ms']:8.3f} {f['wake-ups']:9}   {ratios}")
    return figures


def kerbo_over_floor(figures, kerbo, floor):
    print(f"  {kerbo + ' / ' + floor:60} " +
          "  ".join(f"{k} {ratio(figures[kerbo][k], figures[floor][k])}" for k in FIGURES))


class TitleSpy:
    """Every title the window gets, stamped (ns, wall clock) as the X server tells of it."""

    def __init__(self, window):
        self.window = window
        self.changes = []
        self.lock = threading.Condition()
        self.process = subprocess.Popen(["xprop", "-spy", "-id", window, "WM_NAME"],
                                        stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.process.stdout:
            stamp = time.time_ns()
            title = line.split(" = ", 1)[-1].strip().strip('"')
            with self.lock:
                self.changes.append((stamp, title))
                self.lock.notify_all()

    def wait_for(self, title, since, seconds=15):
        """The stamp of the first title since `since` that is `title`, or that begins with it
        where it ends in a space."""
        def matches(t):
            return t.startswith(title) if title.endswith(" ") else t == title
        with self.lock:
            found = self.lock.wait_for(
                lambda: any(matches(t) and s >= since for s, t in self.changes), seconds)
            if not found:
                raise SystemExit(f"side_by_side: window {self.window} never read {title!r}")
            return next(s for s, t in self.changes if matches(t) and s >= since)


class IdleClient:
    """The independent client's EXISTS stamps."""

    def __init__(self, process):
        self.stamps = []
        self.lock = threading.Condition()
        self.process = process
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.process.stdout:
            if line.strip().isdigit():
                with self.lock:
                    self.stamps.append(int(line))
                    self.lock.notify_all()

    def wait_after(self, since, seconds=15):
        with self.lock:
            if not self.lock.wait_for(lambda: any(s >= since for s in self.stamps), seconds):
                raise SystemExit("side_by_side: the independent client saw no EXISTS")
            return next(s for s in self.stamps if s >= since)


def deliver(maildir, n):
    """A message written in tmp/ and renamed into new/; the wall clock right before the rename."""
    name = f"{int(time.time())}.M{n}P{os.getpid()}.side"
    temporary = os.path.join(maildir, "tmp", name)
    with open(temporary, "wb") as message:
        message.write(f"From: bench@kerbo.invalid\r\nSubject: side {n}\r\n\r\nhello\r\n".encode())
    owner = os.stat(maildir)
    os.chown(temporary, owner.st_uid, owner.st_gid)
    delivered = time.time_ns()
    os.rename(temporary, os.path.join(maildir, "new", name))
    return delivered


def reset_all_counters(window, spy):
    since = time.time_ns()
    subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "alt+a"], check=True)
    spy.wait_for(RESET, since)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[int(p * (len(ordered) - 1) + 0.5)]


def deliveries(kerbos, floors, client, maildir, count):
    """kerbos, floors: name -> window. Prints, for each, delivery to title and its lag behind
    the independent client; Kerbos are reset after each delivery."""
    watched = {**kerbos, **floors}
    spies = {name: TitleSpy(window) for name, window in watched.items()}
    time.sleep(0.5)  # the spies listening
    to_client, to_title, behind = [], {n: [] for n in watched}, {n: [] for n in watched}
    for n in range(count):
        time.sleep(random.uniform(0.3, 1.3))
        delivered = deliver(maildir, n)
        seen = client.wait_after(delivered)
        to_client.append((seen - delivered) / 1e6)
        for name, spy in spies.items():
            shown = spy.wait_for(NEW_MAIL if name in kerbos else FLOOR_EXISTS, delivered)
            to_title[name].append((shown - delivered) / 1e6)
            behind[name].append((shown - seen) / 1e6)
        for name in kerbos:
            reset_all_counters(kerbos[name], spies[name])
    print(f"\n{count} deliveries, each a maildir file renamed into new/ (ms):")

    def row(what, values):
        print(f"  {what:48} median {statistics.median(values):8.2f}   "
              f"p95 {percentile(values, 0.95):8.2f}")

    row("independent client's EXISTS after the delivery", to_client)
    for name in watched:
        row(f"{name}: title after the delivery", to_title[name])
        row(f"{name}: title after the client's EXISTS", behind[name])


def main():
    kerbo, bare, fair_floor, fingerprint, idle_client, work, port, idle_seconds, count = \
        sys.argv[1:10]
    password = sys.stdin.readline().rstrip("\n")
    config = {n: os.path.join(work, f"config{n}") for n in COUNTS}
    name = {n: f"kerbo, {n} configuration{'s' if n > 1 else ''}" for n in COUNTS}
    floor_name = {n: f"fair floor, {n} connection{'s' if n > 1 else ''}" for n in COUNTS}
    floor_command = {n: [fair_floor, port, str(n), fingerprint] for n in COUNTS}

    print("warm starts, median of the starts (ms):")
    bare_shown, _ = median_of_starts([bare])
    print(f"  {'bare tray window':34} window shown {bare_shown:8.1f}")
    floor_start = {}
    for n in COUNTS:
        floor_start[n] = median_of_starts(floor_command[n], None, FLOOR_IDLE, password)
        print(f"  {floor_name[n]:34} window shown {floor_start[n][0]:8.1f}"
              f"   all in IDLE {floor_start[n][1]:8.1f}")
    for n in COUNTS:
        shown, checked = median_of_starts([kerbo], config[n], NO_NEW_MAIL)
        print(f"  {name[n]:34} window shown {shown:8.1f} ({ratio(shown, bare_shown)} the bare"
              f" window's, {ratio(shown, floor_start[n][0])} the fair floor's)"
              f"   first check {checked:8.1f} ({ratio(checked, floor_start[n][1])} the fair"
              f" floor's IDLE)")

    running = []
    try:
        bare_process = subprocess.Popen([bare], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        running.append(bare_process)
        kerbos, floors, pids = {}, {}, {"bare tray window": bare_process.pid}
        for n in COUNTS:
            _, _, process = start(floor_command[n], None, FLOOR_IDLE, password)
            running.append(process)
            floors[floor_name[n]] = window_titled(process.pid, FLOOR_IDLE)
            pids[floor_name[n]] = process.pid
        for n in COUNTS:
            _, _, process = start([kerbo], config[n], NO_NEW_MAIL)
            running.append(process)
            kerbos[name[n]] = window_titled(process.pid, NO_NEW_MAIL)
            pids[name[n]] = process.pid
        client_process = subprocess.Popen(
            ["python3", idle_client, port, "user1"], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, text=True)
        running.append(client_process)
        client_process.stdin.write(password + "\n")
        client_process.stdin.close()
        if client_process.stdout.readline().strip() != "ready":
            raise SystemExit("side_by_side: the independent client did not start")
        client = IdleClient(client_process)
        pids["independent IDLE client"] = client_process.pid
        wait_until(lambda: window_titled(bare_process.pid, BARE_TITLE), 30, "the bare window")
        time.sleep(5)  # every session in IDLE
        figures = idle_stretch(pids, int(idle_seconds))
        print("\nKerbo over the fair floor with as many connections:")
        for n in COUNTS:
            kerbo_over_floor(figures, name[n], floor_name[n])
        print(f"\n{name[32]}:")
        where_rss_goes(pids[name[32]], pids[floor_name[32]], floor_name[32])
        where_rss_goes(pids[name[32]], bare_process.pid, "bare window", 256)
        deliveries(kerbos, floors, client, os.path.join(work, "dovecot/home/user1/Maildir"),
                   int(count))
    finally:
        for process in running:
            process.terminate()


if __name__ == "__main__":
    main()
