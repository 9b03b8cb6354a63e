#!/usr/bin/env python3
"""Checks Kerbo's translations (res/translations/kerbo_*.ts) against the sources.

Fails when lupdate warns about a text it cannot read, when the sources hold texts that a .ts
file lacks or a .ts file keeps texts the sources dropped (run `ninja -C build
update_translations`), when an entry is unfinished, and when a translation loses or adds a
placeholder (%1, %L1, %n, %lu) or a mnemonic (&).
"""
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TRANSLATIONS = ROOT / "res" / "translations"
# The options the build's update_translations target gives lupdate too.
LUPDATE_OPTIONS = ["-locations", "none", "-no-obsolete"]
PLACEHOLDER = re.compile(r"%(?:L?\d|n|lu)")


def lupdate():
    found = shutil.which("lupdate") or "/usr/lib/qt6/bin/lupdate"
    if not Path(found).exists():
        sys.exit("check-translations: lupdate not found (Debian package qt6-l10n-tools)")
    return found


def sources():
    folders = [line.strip() for line in (TRANSLATIONS / "folders.txt").read_text().splitlines()
               if line.strip() and not line.startswith("#")]
    files = []
    for entry in folders:
        path = ROOT / entry
        if path.is_dir():
            files += sorted(str(p) for p in path.rglob("*") if p.suffix in (".cpp", ".h"))
        else:
            files.append(str(path))
    return files


def messages(ts):
    for context in ET.parse(ts).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            yield name, message


def mnemonic(text):
    return "&" in text.replace("&&", "")


def check_entries(ts):
    problems = []
    for context, message in messages(ts):
        source = message.findtext("source") or ""
        translation = message.find("translation")
        where = f"{ts.name}: {context}: {source!r}"
        if translation is None or translation.get("type") in ("unfinished", "vanished", "obsolete"):
            problems.append(f"{where}: not translated")
            continue
        # A text with %n has one translation for each plural form of the language.
        forms = [form.text or "" for form in translation.iter("numerusform")]
        for text in forms if message.get("numerus") == "yes" else [translation.text or ""]:
            if not text:
                problems.append(f"{where}: a plural form is not translated")
            elif sorted(PLACEHOLDER.findall(source)) != sorted(PLACEHOLDER.findall(text)):
                problems.append(f"{where}: the placeholders differ in {text!r}")
            elif mnemonic(source) != mnemonic(text):
                problems.append(f"{where}: the mnemonic differs in {text!r}")
    return problems


def check_up_to_date(ts_files):
    problems = []
    with tempfile.TemporaryDirectory() as work:
        copies = [Path(work) / ts.name for ts in ts_files]
        for ts, copy in zip(ts_files, copies):
            shutil.copy(ts, copy)
        run = subprocess.run([lupdate(), "-I", str(ROOT), *LUPDATE_OPTIONS, *sources(), "-ts",
                              *map(str, copies)], capture_output=True, text=True)
        report = [line for line in (run.stdout + run.stderr).splitlines()
                  if line.strip() and not re.match(r"\s*(Updating|Found|Removed) ", line)]
        if run.returncode != 0 or report:
            problems.append("lupdate: " + ("\n  ".join(report) or f"exit status {run.returncode}"))
        for ts, copy in zip(ts_files, copies):
            if copy.read_bytes() != ts.read_bytes():
                now = {(c, m.findtext("source"), m.findtext("comment")) for c, m in messages(copy)
                       if m.find("translation").get("type") != "vanished"}
                before = {(c, m.findtext("source"), m.findtext("comment")) for c, m in messages(ts)}
                for c, s, _ in sorted(now - before, key=str):
                    problems.append(f"{ts.name}: new text {c}: {s!r}")
                for c, s, _ in sorted(before - now, key=str):
                    problems.append(f"{ts.name}: text no longer in the sources {c}: {s!r}")
                if now == before:
                    problems.append(f"{ts.name}: not as lupdate writes it")
    return problems


def main():
    ts_files = sorted(TRANSLATIONS.glob("kerbo_*.ts"))
    if not ts_files:
        sys.exit("check-translations: no .ts files")
    problems = check_up_to_date(ts_files)
    for ts in ts_files:
        problems += check_entries(ts)
    for problem in problems:
        print(f"check-translations: {problem}")
    if problems:
        print("check-translations: update with `ninja -C build update_translations`, then "
              "translate the new entries")
        return 1
    print(f"check-translations: {len(ts_files)} translations complete")
    return 0


if __name__ == "__main__":
    sys.exit(main())
