#!/usr/bin/env python3
"""Drives the page d88cut.html in headless Chromium and holds it against the
native tool on the same files.

For each image (the demo disk, damaged sectors with and without a missing
one, a truncated disk, one without the known disk, a file that is not a D88
image, two known disks, 64 disks cut with "cut any disk", a ZIP and a gzip
file holding images, the demo disk in an LZH, a 7z and a tar.gz, a ZIP whose
member is named in Shift_JIS, a ZIP holding none and one whose image is
protected by a password (read by the tool itself, through libarchive, and
cut against the native tool on the same archive), a file named "...d88" and
a ZIP of members named to climb out of their folder, a 1 GiB image, the same
in a ZIP, a gzip file whose stream fills 1.9 GB, one larger than a D88 image
can be, and the crafted image whose every track names one run of 65,535
records), chosen one by one, several at once or dropped onto the drop zone,
the page must give the native cut's exit status and its standard output and
standard error line for line behind "Details", a headline that says the
outcome in its own words, and the table of the -l listing row for row; the
zip and the single files it offers must hold the native cut's files byte for
byte, each disk's in a folder of its own, and no name in them may hold a
"..", a backslash, a control character or a name Windows refuses. The page
must answer a script call within 250 ms while it cuts the crafted image and
reads the archives, and the browser's memory may grow by at most 256 MiB for
the 1 GiB image and the ZIP holding it, and by at most 512 MiB for the gzip
file of 1.9 GB. The page is opened from file:// and must make no request at
all, keep to its Content-Security-Policy, work from the keyboard and fit a
phone's width; served by a plain web server it must cut alike and ask for
nothing but itself. Prints the time from giving the page an image to its
results drawn, beside the native tool's, and the figures measured.

    page_test.py --page build-web/d88cut.html --tool build-web-native/d88cut
                 --sample build-web-native/tests/d88sample --work DIR
                 [--screenshot FILE]
"""

import argparse
import base64
import functools
import gzip
import http.server
import json
import os
import shutil
import subprocess
import sys
import threading
import time
import zipfile
from pathlib import Path

import psutil
from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("web: FAIL: " + what, file=sys.stderr)
    return condition


DAMAGED = [
    "--status", "65", "1", "0xA0",   # OPMDRV's first sector: CRC error in the ID field
    "--status", "50", "2", "0xB0",   # MA009's second: CRC error in the data field
    "--status", "53", "3", "0xE0",   # MA019: no address mark, and one more
    "--status", "53", "4", "0xF0",
    "--status", "14", "1", "0x42",   # MB008: an unusual drive status
    "--status", "12", "2", "0x10",   # MB000: deleted data, good data, no warning
    "--remove", "71", "4",           # MB023: not on its track
]
# The images d88sample makes: name, its options, forced, the outcome.
IMAGES = [
    ("damaged sectors.d88", DAMAGED, False, "some-not-cut"),
    ("damaged.d88", ["--status", "50", "2", "0xB0", "--status", "53", "3", "0xE0"], False, "damaged"),
    ("demo.d88", [], False, "complete"),
    ("truncated.d88", ["--truncate", "100000"], False, "some-not-cut"),
    ("unknown.d88", ["--unsigned"], False, "none-known"),
    ("not-a-disk.txt", ["--not-d88"], False, "not-d88"),
    ("two disks.d88", ["--disks", "2"], False, "complete"),
    ("all64.d88", ["--disks", "64"], True, "complete"),
    # Not the known disk, cut as asked: the headline says so first, in amber.
    ("unknown forced.d88", ["--unsigned"], True, "complete"),
]
SHARED = "shared region.d88"
LARGE = "large.d88"          # 1 GiB: two known disks, the second at its end
TOO_LARGE = "too large.d88"  # 2 GiB, one byte more than a D88 image can be
GIB = 1 << 30
# Entries of the ZIP archive: name in the archive, image it holds, stored.
ZIP_ENTRIES = [("disks/Demo.D88", "demo.d88", False), ("extra/<img src=x>Second.d77", "damaged.d88", True)]
# The folder (and zip) of an image whose name is not taken as it is.
FOLDERS = {"<img src=x>Second.d77": "_img src=x_Second", "...d88": "disk"}
# A ZIP of the demo disk under names that would climb out of the folder
# they are unpacked into or that Windows refuses: the entry, the image's
# name and its folder in the zip.
CLIMBING = "climbing.zip"
CLIMBING_ENTRIES = [
    ("..\\..\\evil.d88", "evil.d88", "evil"),
    ("a/CON.d88", "CON.d88", "CON_"),
    ("b/Bell\x07.d88", "Bell\x07.d88", "Bell_"),
    ("x/Disk.d88", "Disk.d88", "Disk"),
    ("y/disk.D88", "disk.D88", "disk (2)"),
]
# The demo disk in archives made by jlha, 7z and tar with gzip.
ARCHIVES = ["demo.lzh", "demo.7z", "demo.tar.gz"]
SEVEN_ZIP = shutil.which("7z") or shutil.which("7zz") or "7z"
SJIS_ZIP = "sjis.zip"
SJIS_MEMBER = "ディスク.d88"
LARGE_ZIP = "large.zip"      # an image of 1 GiB, deflated by zip
BOMB = "bomb.d88.gz"         # 1.9 GB of zeros, by gzip
BOMB_SIZE = 1_900_000_000


class Native:
    """The native tool run as the page runs it: in the image's folder, with
    the program name d88cut, a cut with -C and a listing with -l."""

    def __init__(self, tool):
        self.tool = tool

    def run(self, args, folder, env=None):
        env = env or dict(os.environ, LC_ALL="C.UTF-8")
        started = time.perf_counter()
        done = subprocess.run(["d88cut"] + args, executable=self.tool, cwd=folder, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True)
        return done, (time.perf_counter() - started) * 1000

    def cut(self, path, forced, out):
        flags = ["-f"] if forced else []
        cut, cut_ms = self.run(flags + ["-C", str(out), "--", path.name], path.parent)
        listing, list_ms = self.run(flags + ["-l", "--", path.name], path.parent)
        return {"cut": cut, "list": listing, "out": out, "ms": cut_ms + list_ms, "disks": None}


def in_archive(member, archive):
    """What the page shows of an image inside an archive: the lines and the
    status of the run on the archive, the table and the files of the image
    cut by itself."""
    return dict(member, cut=archive["cut"])


def list_rows(text):
    rows = []
    for line in text.splitlines()[1:]:
        fields = line.split(None, 6)
        rows.append({
            "disk": fields[0], "name": fields[1], "size": fields[2], "track": fields[3],
            "sector": fields[4], "state": fields[5], "detail": fields[6] if len(fields) > 6 else "",
        })
    return rows


def split_disks(image):
    """The disks of an image, each as an image of its own."""
    data = image.read_bytes()
    disks = []
    at = 0
    while at + 0x2B0 <= len(data):
        size = int.from_bytes(data[at + 0x1C:at + 0x20], "little")
        disks.append(data[at:at + size])
        at += size
    return disks


def page_sections(driver):
    return driver.execute_script("""
        return Array.from(document.querySelectorAll('#results section.image')).map((section) => {
            const text = (stream) => {
                const pre = section.querySelector('pre.lines.' + stream);
                return pre ? Array.from(pre.querySelectorAll('.line')).map((l) => l.textContent) : [];
            };
            const rows = Array.from(section.querySelectorAll('table.files tbody tr')).map((tr) => ({
                disk: tr.dataset.disk, name: tr.dataset.name, size: tr.dataset.size, track: tr.dataset.track,
                sector: tr.dataset.sector, state: tr.dataset.state, detail: tr.dataset.detail,
                shownName: tr.querySelector('.name').textContent,
                shownState: tr.querySelector('.state').textContent,
                shownDetail: tr.querySelector('.detail').textContent,
                saves: Array.from(tr.querySelectorAll('a.download')).map((a) => a.getAttribute('download')),
            }));
            const zip = section.querySelector('a.zip');
            const from = section.querySelector('.from');
            const details = section.querySelector('details.details > summary');
            return {
                image: section.dataset.image, shownImage: section.querySelector('.image-name').textContent,
                status: section.dataset.status, outcome: section.dataset.outcome,
                forced: section.dataset.forced === 'true',
                refused: section.dataset.refused || null,
                headline: section.querySelector('.outcome strong').textContent,
                colour: getComputedStyle(section.querySelector('.outcome strong')).color,
                from: from ? from.textContent : null, details: details ? details.textContent : null,
                elements: section.querySelectorAll('img, b, script').length,
                disks: Array.from(section.querySelectorAll('details.disk')).map((d) => d.dataset.disk),
                elapsed: Number(section.dataset.elapsedMs),
                stdout: text('stdout'), stderr: text('stderr'), rows: rows,
                zip: zip ? zip.getAttribute('download') : null,
            };
        });
    """)


STATE_WORDS = {"cut": "cut", "damaged": "cut from damaged sectors", "not-cut": "not cut"}


def check_headline(label, shown, outcome, rows):
    headline = shown["headline"]
    check(shown["outcome"] == outcome, f"{label}: the outcome is {shown['outcome']!r}, not {outcome!r}")
    check(("Cut any disk" in headline) == (outcome == "none-known"),
          f"{label}: the headline {'lacks' if outcome == 'none-known' else 'names'} “Cut any disk”: {headline!r}")
    damaged = sorted({row["name"] for row in rows if row["state"] == "damaged"})
    check(shown["forced"] == label.startswith("unknown forced"),
          f"{label}: the headline is {'not ' if shown['forced'] else ''}marked as a disk cut though not known")
    if shown["forced"]:
        check(headline == "Cut as asked, though it is not the known disk. All fifty files were cut.",
              f"{label}: the headline reads {headline!r}")
    elif outcome == "complete":
        check(headline.startswith("All fifty files were cut"), f"{label}: the headline reads {headline!r}")
    elif outcome == "damaged":
        check(damaged != [] and "damaged" in headline and all(name in headline for name in damaged),
              f"{label}: the headline does not name the damage to {damaged}: {headline!r}")
    elif outcome == "some-not-cut":
        not_cut = [row for row in rows if row["state"] == "not-cut"]
        check(headline.startswith(f"{len(not_cut)} file") and "could not be cut" in headline
              and all(name in headline for name in damaged),
              f"{label}: the headline does not say {len(not_cut)} files could not be cut and {damaged} "
              f"were damaged: {headline!r}")
    elif outcome == "not-d88":
        check(headline.startswith("Not a D88 image"), f"{label}: the headline reads {headline!r}")


def compare(label, shown, native, outcome, image):
    """The page's section `shown` against the native runs of `image`."""
    if not check(shown is not None, f"{label}: the page shows no result"):
        return
    cut, listing = native["cut"], native["list"]
    check(shown["image"] == image and shown["shownImage"] == image,
          f"{label}: the result is headed {shown['shownImage']!r}")
    check(shown["elements"] == 0, f"{label}: a name was taken for markup")
    check(shown["status"] == str(cut.returncode),
          f"{label}: the page gives exit status {shown['status']}, the native cut {cut.returncode}")
    check(shown["details"] == "Details: what d88cut said", f"{label}: Details reads {shown['details']!r}")
    for stream, lines in (("stdout", cut.stdout), ("stderr", cut.stderr)):
        lines = lines.decode("utf-8").splitlines()
        check(shown[stream] == lines, f"{label}: {stream} differs\n  page:   {shown[stream]}\n  native: {lines}")
    native_rows = list_rows(listing.stdout.decode("utf-8"))
    page_rows = [{k: row[k] for k in ("disk", "name", "size", "track", "sector", "state", "detail")}
                 for row in shown["rows"]]
    check(page_rows == native_rows,
          f"{label}: the table differs from -l ({len(page_rows)} rows shown, {len(native_rows)} listed)")
    for row in shown["rows"]:
        check(row["shownName"] == row["name"] and row["shownDetail"] == row["detail"]
              and row["shownState"] == STATE_WORDS[row["state"]],
              f"{label}: the row of {row['name']} shows {row['shownName']!r}, {row['shownState']!r}, "
              f"{row['shownDetail']!r}")
        wanted = [row["name"]] if row["state"] != "not-cut" else []
        check(row["saves"] == wanted, f"{label}: {row['name']} of disk {row['disk']} offers {row['saves']}")
    taken = list(dict.fromkeys(row["disk"] for row in native_rows))
    check(shown["disks"] == taken, f"{label}: disks {shown['disks']} shown, {taken} taken")
    check_headline(label, shown, outcome, native_rows)


def wait_for_download(folder, name, timeout=30):
    """The file saved as `name`, or under the name the browser made of it
    (it replaces characters such as < and > in a file's name)."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        saved = [p for p in folder.iterdir() if not p.name.startswith("taken-")]
        if saved and not any(p.suffix == ".crdownload" for p in saved):
            exact = [p for p in saved if p.name == name]
            return exact[0] if exact else saved[0] if len(saved) == 1 else None
        time.sleep(0.05)
    return None


def files_of(folder):
    return {p.name: p.read_bytes() for p in folder.iterdir()} if folder.exists() else {}


def start_browser(downloads, profile, lang=None):
    options = webdriver.ChromeOptions()
    chromium = shutil.which("chromium") or shutil.which("chromium-browser") or shutil.which("google-chrome")
    if chromium is None:
        sys.exit("web: no chromium on PATH")
    options.binary_location = chromium
    for argument in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--disable-quic",
                     "--user-data-dir=" + str(profile), "--window-size=1000,1300"):
        options.add_argument(argument)
    prefs = {}
    if lang is not None:
        # A headless Chromium takes the browser's languages from
        # --accept-lang and its preferences rather than from --lang.
        options.add_argument("--lang=" + lang)
        options.add_argument("--accept-lang=" + lang)
        prefs["intl.accept_languages"] = lang
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {
        **prefs,
        "download.default_directory": str(downloads),
        "download.prompt_for_download": False,
        "safebrowsing.enabled": False,
    })
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    driver_path = shutil.which("chromedriver")
    service = Service(executable_path=driver_path) if driver_path else Service()
    driver = webdriver.Chrome(service=service, options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads)})
    return driver


def browser_memory(driver):
    """The resident memory of every process of the browser, in bytes."""
    total = 0
    try:
        processes = psutil.Process(driver.service.process.pid).children(recursive=True)
    except psutil.Error:
        return 0
    for process in processes:
        try:
            total += process.memory_info().rss
        except psutil.Error:
            pass
    return total


def requests_made(driver, page_url):
    """Every request made from the page's loading on, but that of the page
    itself, from the performance log (what the browser's own start page
    loaded before it does not count). A blob: address names memory of the
    page (its worker's script, the files to save): no request."""
    made = []
    loaded = False
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        method = message.get("method", "")
        params = message.get("params", {})
        if method == "Network.requestWillBeSent":
            url = params["request"]["url"]
            if url == page_url and not loaded:
                loaded = True
            elif loaded and not url.startswith("blob:"):
                made.append(url)
        elif method == "Network.webSocketCreated":
            made.append(params.get("url", "websocket"))
    if not loaded:
        made.append("(the performance log holds no load of the page itself)")
    return made


def wait_ready(driver):
    WebDriverWait(driver, 30).until(lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))


def done_count(driver):
    return int(driver.execute_script("return document.body.dataset.imagesDone || '0'"))


def check_static_host(page, images, expected, work):
    """The same page served by a plain static web server cuts the demo disk
    alike and asks the server for nothing but itself."""
    asked = []

    class Handler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, format, *log_args):
            asked.append(self.path)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Handler, directory=str(page.parent)))
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    url = f"http://127.0.0.1:{server.server_address[1]}/{page.name}"
    driver = start_browser(work / "downloads", work / "profile-host")
    try:
        driver.get(url)
        wait_ready(driver)
        driver.find_element(By.ID, "images").send_keys(str(images / "demo.d88"))
        WebDriverWait(driver, 60, poll_frequency=0.01).until(lambda d: done_count(d) == 1)
        compare("demo.d88 (from a web server)", page_sections(driver)[0], expected["demo.d88"], "complete",
                "demo.d88")
        made = requests_made(driver, url)
        check(made == [], f"the page from a web server made requests: {made[:5]}")
    finally:
        driver.quit()
        server.shutdown()
        server.server_close()
    check(asked == ["/" + page.name], f"the web server was asked for {asked}")


def page_words(driver):
    """The page's language and a few of its own texts."""
    return driver.execute_script("""
        return {lang: document.documentElement.lang, title: document.title,
                heading: document.getElementById('choose-heading').textContent,
                status: document.getElementById('status').textContent,
                pressed: Array.from(document.querySelectorAll('[data-language]'))
                    .filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.dataset.language)};
    """)


def check_languages(page, images, native, work):
    """Chromium started in Japanese shows the page in Japanese, the tool's
    own lines in it too; the switch changes the page, and is remembered
    when the page is opened again."""
    driver = start_browser(work / "downloads-ja", work / "profile-ja", lang="ja-JP")
    try:
        driver.get(page.as_uri())
        wait_ready(driver)
        shown = page_words(driver)
        check(shown == {"lang": "ja", "title": "d88cut — D88イメージから50のファイルを切り出す",
                        "heading": "イメージ", "status": "準備ができました。イメージを1つ以上渡してください。",
                        "pressed": ["ja"]}, f"Chromium in Japanese: the page shows {shown}")
        picker = driver.find_element(By.ID, "images")
        for name, words in (("demo.d88", "50のファイルをすべて切り出しました。"),
                            ("unknown.d88", "このディスクは既知のディスクではないので")):
            done = done_count(driver)
            picker.send_keys(str(images / name))
            WebDriverWait(driver, 60).until(lambda d: done_count(d) > done)
            section = page_sections(driver)[-1]
            check(section["headline"].startswith(words), f"{name} in Japanese: the headline reads {section['headline']!r}")
            check(section["details"] == "詳細: d88cut の出力", f"{name} in Japanese: Details reads {section['details']!r}")
            env = dict(os.environ, LANG="ja_JP.UTF-8")
            for variable in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
                env.pop(variable, None)
            cut, _ = native.run(["-C", str(work / "ja" / name), "--", name], images, env)
            lines = cut.stderr.decode("utf-8").splitlines()
            check(section["stderr"] == lines, f"{name} in Japanese: the tool's lines\n  page:   {section['stderr']}"
                  f"\n  native: {lines}")

        driver.find_element(By.CSS_SELECTOR, "[data-language='en']").click()
        shown = page_words(driver)
        check(shown["lang"] == "en" and shown["heading"] == "Images" and shown["pressed"] == ["en"]
              and shown["status"] == "Done. unknown.d88: not the known disk.",
              f"the switch to English shows {shown}")
        driver.get(page.as_uri())
        wait_ready(driver)
        shown = page_words(driver)
        check(shown["lang"] == "en" and shown["heading"] == "Images", f"English is not remembered: {shown}")
        picker = driver.find_element(By.ID, "images")
        picker.send_keys(str(images / "demo.d88"))
        WebDriverWait(driver, 60).until(lambda d: done_count(d) > 0)
        section = page_sections(driver)[-1]
        check(section["headline"] == "All fifty files were cut." and section["details"] == "Details: what d88cut said",
              f"demo.d88 after the switch to English: {section['headline']!r}, {section['details']!r}")
        driver.find_element(By.CSS_SELECTOR, "[data-language='ja']").click()
        driver.get(page.as_uri())
        wait_ready(driver)
        shown = page_words(driver)
        check(shown["lang"] == "ja" and shown["heading"] == "イメージ", f"Japanese is not remembered: {shown}")
    finally:
        driver.quit()


def make_images(sample, images, native, work):
    """Writes every image and runs the native tool on each; returns what the
    native runs gave, by name."""
    for name, options, _, _ in IMAGES:
        subprocess.run([str(sample), str(images / name)] + options, check=True)
    subprocess.run([str(sample), "--shared-region", str(images / SHARED)], check=True)
    expected = {}
    for name, _, forced, _ in IMAGES + [(SHARED, None, False, None)]:
        expected[name] = native.cut(images / name, forced, work / "native" / name)

    # Each disk of the two on its own, natively: the files each gives.
    alone = work / "alone"
    alone.mkdir()
    two = split_disks(images / "two disks.d88")
    per_disk = []
    for number, disk in enumerate(two, 1):
        path = alone / f"disk {number}.d88"
        path.write_bytes(disk)
        native.run(["-C", f"out {number}", "--", path.name], alone)
        per_disk.append(files_of(alone / f"out {number}"))
    expected["two disks.d88"]["disks"] = per_disk

    # 1 GiB, sparse: the first disk's size field reaches to the second disk
    # at the end of the file.
    with open(images / LARGE, "wb") as large:
        first = bytearray(two[0])
        first[0x1C:0x20] = (GIB - len(two[1])).to_bytes(4, "little")
        large.write(first)
        large.seek(GIB - len(two[1]))
        large.write(two[1])
    expected[LARGE] = native.cut(images / LARGE, False, work / "native" / LARGE)
    expected[LARGE]["disks"] = per_disk
    with open(images / TOO_LARGE, "wb") as huge:
        huge.write((images / "demo.d88").read_bytes())
        huge.truncate(2 * GIB)
    expected[TOO_LARGE] = native.cut(images / TOO_LARGE, False, work / "native" / TOO_LARGE)

    # Archives: the ZIP's images are cut natively under their entry names.
    entries = work / "entries"
    entries.mkdir()
    with zipfile.ZipFile(images / "disks.zip", "w") as archive:
        archive.writestr("notes/readme.txt", "Two disks.\n")
        for entry, source, stored in ZIP_ENTRIES:
            archive.write(images / source, entry, zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED)
            name = entry.rsplit("/", 1)[-1]
            shutil.copy(images / source, entries / name)
            expected["disks.zip:" + name] = native.cut(entries / name, False, work / "native" / ("zip-" + name))
    with zipfile.ZipFile(images / "no image.zip", "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("readme.txt", "The image is elsewhere.\n")
        archive.writestr("disk.d88", "Not an image, whatever its name.\n")
    (images / "demo.d88.gz").write_bytes(gzip.compress((images / "demo.d88").read_bytes()))
    # The demo disk as users get it: in an LZH, a 7z and a tar.gz.
    subprocess.run(["jlha", "a", str(images / "demo.lzh"), "demo.d88"], cwd=images, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([SEVEN_ZIP, "a", "-bd", "-bso0", str(images / "demo.7z"), "demo.d88"], cwd=images, check=True)
    subprocess.run(["tar", "-czf", str(images / "demo.tar.gz"), "demo.d88"], cwd=images, check=True)
    subprocess.run(["zip", "-q", "-P", "secret", str(images / "protected.zip"), "demo.d88"], cwd=images, check=True)
    # A member named in Shift_JIS, without the UTF-8 flag, as Japanese
    # archivers leave it.
    sjis = work / "sjis"
    sjis.mkdir()
    name = SJIS_MEMBER.encode("shift_jis")
    with open(os.fsencode(sjis) + b"/" + name, "wb") as member:
        member.write((images / "demo.d88").read_bytes())
    subprocess.run([b"zip", b"-q", os.fsencode(images / SJIS_ZIP), name], cwd=sjis, check=True,
                   env=dict(os.environ, LC_ALL="C"))
    for archive in ARCHIVES + ["disks.zip", "demo.d88.gz", SJIS_ZIP]:
        expected[archive] = native.cut(images / archive, False, work / "native" / archive)
    # 64 disks in a ZIP: more than the blocks the worker gathers at a time.
    subprocess.run(["zip", "-q", str(images / "all64.zip"), "all64.d88"], cwd=images, check=True)
    expected["all64.zip"] = native.cut(images / "all64.zip", True, work / "native" / "all64.zip")

    # Names that would climb out, and the demo disk under each.
    shutil.copy(images / "demo.d88", images / "...d88")
    expected["...d88"] = native.cut(images / "...d88", False, work / "native" / "...d88")
    with zipfile.ZipFile(images / CLIMBING, "w", zipfile.ZIP_DEFLATED) as archive:
        for entry, name, _ in CLIMBING_ENTRIES:
            archive.write(images / "demo.d88", entry)
            shutil.copy(images / "demo.d88", entries / name)
            expected[CLIMBING + ":" + name] = native.cut(entries / name, False, work / "native" / ("climb-" + name))
    expected[CLIMBING] = native.cut(images / CLIMBING, False, work / "native" / CLIMBING)

    # The 1 GiB image in a ZIP, and 1.9 GB of zeros in a gzip file (cut
    # natively from a sparse file of them).
    # The ZIP's image: the two disks, then zeros up to 1 GiB (an image whose
    # first disk claims the whole file is none the image check takes from an
    # archive).
    member = work / "member" / LARGE
    member.parent.mkdir()
    with open(member, "wb") as large:
        large.write((images / "two disks.d88").read_bytes())
        large.truncate(GIB)
    expected[LARGE_ZIP + ":" + LARGE] = native.cut(member, False, work / "native" / ("zip-" + LARGE))
    expected[LARGE_ZIP + ":" + LARGE]["disks"] = per_disk
    subprocess.run(["zip", "-q", "-1", "-j", str(images / LARGE_ZIP), str(member)], check=True)
    member.unlink()
    with open(images / BOMB, "wb") as bomb:
        zeros = subprocess.Popen(["head", "-c", str(BOMB_SIZE), "/dev/zero"], stdout=subprocess.PIPE)
        subprocess.run(["gzip", "-1"], stdin=zeros.stdout, stdout=bomb, check=True)
        zeros.wait()
    expected[LARGE_ZIP] = native.cut(images / LARGE_ZIP, False, work / "native" / LARGE_ZIP)
    expected[BOMB] = native.cut(images / BOMB, False, work / "native" / BOMB)

    # The fixtures show what they are meant to.
    statuses = {"complete": 0, "damaged": 2, "some-not-cut": 2, "none-known": 3, "not-d88": 3}
    for name, _, _, outcome in IMAGES:
        check(expected[name]["cut"].returncode == statuses[outcome],
              f"{name} exits {expected[name]['cut'].returncode} natively")
    check(b" damaged " in expected["damaged.d88"]["list"].stdout, "damaged.d88 lists no damaged file")
    check(expected[SHARED]["cut"].returncode == 0, "the crafted image does not cut whole natively")
    check(expected[LARGE]["cut"].returncode == 0, "the 1 GiB image does not cut whole natively")
    return expected


def zip_expected(image, native, folder=None):
    """What the zip of a cut holds, path by path: one folder named after the
    image (`folder`, when the name is not taken as it is); with several disks
    taken, a folder per disk inside it."""
    stem = folder if folder is not None else FOLDERS.get(image, image.rsplit(".", 1)[0])
    rows = list_rows(native["list"].stdout.decode("utf-8"))
    disks = list(dict.fromkeys(row["disk"] for row in rows))
    members = {}
    for row in rows:
        if row["state"] == "not-cut":
            continue
        folder = f"{stem}/disk {row['disk']}/" if len(disks) > 1 else f"{stem}/"
        if native["disks"] is not None:
            data = native["disks"][int(row["disk"]) - 1][row["name"]]
        elif row["disk"] == disks[-1]:
            data = (native["out"] / row["name"]).read_bytes()
        else:
            data = None  # only the last disk's files are there to hold it against
        members[folder + row["name"]] = data
    return stem + ".zip", members


def unsafe_member(name):
    """Why a member's name could climb out of the folder it is unpacked
    into, or be refused by Windows; None when it could not."""
    parts = name.rstrip("/").split("/")
    if "\\" in name:
        return "a backslash"
    if name.startswith("/") or ":" in name:
        return "an absolute path"
    if any(ord(c) < 0x20 or 0x7f <= ord(c) < 0xa0 for c in name):
        return "a control character"
    for part in parts:
        if part in ("", ".", ".."):
            return f"a component {part!r}"
        if ".." in part:
            return f"'..' in {part!r}"
        if part.split(".")[0].upper() in WINDOWS_DEVICES or part.endswith((".", " ")):
            return f"a name Windows refuses, {part!r}"
    return None


WINDOWS_DEVICES = {"CON", "PRN", "AUX", "NUL"} | {f"{d}{n}" for d in ("COM", "LPT") for n in "123456789"}


def check_zip(label, section_index, image, native, driver, downloads, folder=None):
    zip_name, wanted = zip_expected(image, native, folder)
    links = driver.find_elements(By.CSS_SELECTOR, "#results section.image")[section_index].find_elements(
        By.CSS_SELECTOR, "a.zip")
    if not check(len(links) == 1, f"{label}: {len(links)} zip links"):
        return
    check(links[0].get_attribute("download") == zip_name,
          f"{label}: the zip is called {links[0].get_attribute('download')}")
    links[0].send_keys(Keys.ENTER)  # from the keyboard, as a user would
    path = wait_for_download(downloads, zip_name)
    if not check(path is not None, f"{label}: {zip_name} was not downloaded"):
        return
    with zipfile.ZipFile(path) as archive:
        check(archive.testzip() is None, f"{label}: {zip_name} has a damaged member")
        members = [(info.filename, archive.read(info)) for info in archive.infolist()]
    path.rename(downloads / f"taken-{section_index}-{zip_name}")
    unsafe = [(name, unsafe_member(name)) for name, _ in members if unsafe_member(name) is not None]
    check(unsafe == [], f"{label}: {zip_name} holds names that are not safe: {unsafe[:3]}")
    check([name for name, _ in members] == list(wanted),
          f"{label}: {zip_name} holds {[name for name, _ in members][:4]}…, not {list(wanted)[:4]}… in cut order")
    for name, data in members:
        if wanted.get(name) is not None:
            check(data == wanted[name], f"{label}: {name} in {zip_name} differs from the native cut's")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True, type=Path)
    parser.add_argument("--tool", required=True, type=Path)
    parser.add_argument("--sample", required=True, type=Path)
    parser.add_argument("--work", required=True, type=Path)
    parser.add_argument("--screenshot", type=Path)
    args = parser.parse_args()
    page = args.page.resolve()
    work = args.work.resolve()
    shutil.rmtree(work, ignore_errors=True)
    images = work / "images"
    downloads = work / "downloads"
    for folder in (images, downloads):
        folder.mkdir(parents=True)
    native = Native(str(args.tool.resolve()))
    expected = make_images(args.sample.resolve(), images, native, work)
    outcomes = {name: outcome for name, _, _, outcome in IMAGES}
    figures = []

    driver = start_browser(downloads, work / "profile")
    page_url = page.as_uri()
    try:
        driver.get(page_url)
        wait_ready(driver)
        picker = driver.find_element(By.ID, "images")
        force = driver.find_element(By.ID, "force")

        # The keyboard reaches the switch of languages, the picker and the
        # check box, in that order, and Space ticks the box.
        keys = ActionChains(driver)
        reached = []
        for _ in range(4):
            keys.send_keys(Keys.TAB).perform()
            reached.append(driver.execute_script("return document.activeElement.id"))
        check(reached == ["language-ja", "language-en", "images", "force"], f"Tab goes to {reached}")
        keys.send_keys(Keys.SPACE).perform()
        check(force.is_selected(), "Space does not tick 'cut any disk'")
        keys.send_keys(Keys.SPACE).perform()
        check(not force.is_selected(), "Space does not clear 'cut any disk'")

        def give(paths, forced=False, watch=None):
            """Gives the page `paths` at once and waits until it is done with
            them; the new sections, and the milliseconds it took. `watch` is
            called again and again meanwhile."""
            if force.is_selected() != forced:
                force.click()
            before = len(page_sections(driver))
            done = done_count(driver)
            started = time.perf_counter()
            picker.send_keys("\n".join(str(images / p) for p in paths))
            deadline = time.time() + 180
            while done_count(driver) < done + len(paths):
                if time.time() > deadline:
                    check(False, f"the page did not finish {paths}")
                    break
                if watch is not None:
                    watch()
                else:
                    time.sleep(0.01)
            wall = (time.perf_counter() - started) * 1000
            return page_sections(driver)[before:], wall

        timings = {}
        for name, _, forced, outcome in IMAGES:
            sections, wall = give([name], forced)
            compare(name, sections[0] if sections else None, expected[name], outcome, name)
            if sections:
                timings[name] = (sections[0]["elapsed"], wall, expected[name]["ms"])
        colours = {s["outcome"] + ("-forced" if s["forced"] else ""): s["colour"] for s in page_sections(driver)}
        check(len(set(colours.values())) == len(colours), f"outcomes share a colour: {colours}")

        # Several images at once, in the order given.
        together = ["truncated.d88", "not-a-disk.txt", "demo.d88"]
        sections, _ = give(together)
        check(len(sections) == 3, f"{len(sections)} results for three images given together")
        for name, shown in zip(together, sections):
            compare(name + " (given together)", shown, expected[name], outcomes[name], name)

        # Dropped onto the drop zone rather than chosen.
        before = len(page_sections(driver))
        done = done_count(driver)
        dropped = base64.b64encode((images / "damaged sectors.d88").read_bytes()).decode("ascii")
        driver.execute_script("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const files = new DataTransfer();
            files.items.add(new File([bytes], arguments[1]));
            const zone = document.getElementById('drop');
            for (const type of ['dragenter', 'dragover', 'drop']) {
                zone.dispatchEvent(new DragEvent(type, { dataTransfer: files, bubbles: true, cancelable: true }));
            }
        """, dropped, "damaged sectors.d88")
        try:
            WebDriverWait(driver, 60, poll_frequency=0.01).until(lambda d: done_count(d) == done + 1)
            compare("damaged sectors.d88 (dropped)", page_sections(driver)[before], expected["damaged sectors.d88"],
                    "some-not-cut", "damaged sectors.d88")
        except TimeoutException:
            check(False, "the page did not cut an image dropped onto it")

        # The zips, each disk in a folder of its own, and a single file, byte
        # for byte.
        for index, name in ((0, "damaged sectors.d88"), (2, "demo.d88"), (3, "truncated.d88"),
                            (6, "two disks.d88"), (7, "all64.d88")):
            check_zip(name, index, name, expected[name], driver, downloads)
        single = driver.find_elements(By.CSS_SELECTOR, "#results section.image")[0].find_element(
            By.CSS_SELECTOR, "tr[data-name='MA009'] a.download")
        driver.execute_script("arguments[0].scrollIntoView()", single)
        single.click()
        path = wait_for_download(downloads, "MA009")
        if check(path is not None, "MA009 was not downloaded alone"):
            check(path.read_bytes() == (expected["damaged sectors.d88"]["out"] / "MA009").read_bytes(),
                  "MA009 downloaded alone differs from the native cut's")
            path.rename(downloads / "taken-MA009")
        # Disk 2's own file, from its own row.
        single = driver.find_elements(By.CSS_SELECTOR, "#results section.image")[6].find_element(
            By.CSS_SELECTOR, "tr[data-disk='2'][data-name='MB011'] a.download")
        driver.execute_script("arguments[0].closest('details').open = true; arguments[0].scrollIntoView()", single)
        single.click()
        path = wait_for_download(downloads, "MB011")
        if check(path is not None, "MB011 of disk 2 was not downloaded alone"):
            check(path.read_bytes() == expected["two disks.d88"]["disks"][1]["MB011"],
                  "MB011 of disk 2 downloaded alone differs from disk 2's native cut")
            check(path.read_bytes() != expected["two disks.d88"]["disks"][0]["MB011"],
                  "the two disks' MB011 are alike: the check shows nothing")
            path.rename(downloads / "taken-MB011")

        # The results are cleared at a click.
        driver.find_element(By.ID, "clear").click()
        check(page_sections(driver) == [], "the results stay after 'Clear the results'")
        check(not driver.find_element(By.ID, "clear").is_displayed(), "'Clear the results' stays with nothing to clear")

        # Archives, read by the tool itself: each image a ZIP holds, under
        # the last part of its member's name; a gzip file's image; the demo
        # disk in an LZH, a 7z and a tar.gz; a ZIP whose member is named in
        # Shift_JIS; a ZIP holding none, and one whose image is protected by
        # a password.
        given = ["disks.zip", "demo.d88.gz"] + ARCHIVES + [SJIS_ZIP, "no image.zip", "protected.zip"]
        sections, _ = give(given)
        base = len(page_sections(driver)) - len(sections)
        check(len(sections) == 2 + 1 + len(ARCHIVES) + 3,
              f"{len(sections)} results for a ZIP of two images, a gzip, {ARCHIVES}, a ZIP of a Shift_JIS name, "
              f"one of none and a protected one")
        for index, (entry, source, _) in enumerate(ZIP_ENTRIES):
            image = entry.rsplit("/", 1)[-1]
            label = f"{image} from disks.zip"
            shown = sections[index] if index < len(sections) else None
            native_image = in_archive(expected["disks.zip:" + image], expected["disks.zip"])
            compare(label, shown, native_image, outcomes[source], image)
            if shown is not None:
                check(shown["from"] is not None and entry in shown["from"] and "disks.zip" in shown["from"],
                      f"{label}: the headline does not say which entry it came from: {shown['from']!r}")
                check_zip(label, base + index, image, native_image, driver, downloads)
        if len(sections) == 2 + 1 + len(ARCHIVES) + 3:
            for index, archive in enumerate(["demo.d88.gz"] + ARCHIVES, 2):
                label = f"demo.d88 from {archive}"
                native_image = in_archive(expected["demo.d88"], expected[archive])
                compare(label, sections[index], native_image, "complete", "demo.d88")
                check(sections[index]["from"] is not None and archive in sections[index]["from"],
                      f"{label}: the result does not say it came from {archive}: {sections[index]['from']!r}")
                check_zip(label, base + index, "demo.d88", native_image, driver, downloads)
            index = 2 + 1 + len(ARCHIVES)
            label = f"{SJIS_MEMBER} from {SJIS_ZIP}"
            native_image = in_archive(expected["demo.d88"], expected[SJIS_ZIP])
            compare(label, sections[index], native_image, "complete", SJIS_MEMBER)
            check_zip(label, base + index, SJIS_MEMBER, native_image, driver, downloads)
            shown = sections[-1]
            check(shown["image"] == "demo.d88" and shown["refused"] == "member"
                  and shown["headline"] == "This member of the archive could not be read: protected by a password."
                  and "protected.zip" in (shown["from"] or ""),
                  f"protected.zip: the page says {shown['headline']!r} ({shown['from']!r})")
            shown = sections[-2]
            check(shown["image"] == "no image.zip" and shown["refused"] == "no-image"
                  and shown["headline"] == "Not a D88 image: a ZIP archive that holds no D88 image "
                                           "(readme.txt, disk.d88).",
                  f"no image.zip: the page says {shown['headline']!r}")

        sections, _ = give(["all64.zip"], forced=True)
        native_image = in_archive(expected["all64.d88"], expected["all64.zip"])
        compare("all64.d88 from all64.zip", sections[0] if sections else None, native_image, "complete", "all64.d88")
        if sections:
            check_zip("all64.d88 from all64.zip", len(page_sections(driver)) - 1, "all64.d88", native_image, driver,
                      downloads)

        # Names that would climb out of the zip's folder: a file named
        # "...d88", and members named with backslashes, a device's name, a
        # control character and one folder's name twice.
        sections, _ = give(["...d88", CLIMBING])
        check(len(sections) == 1 + len(CLIMBING_ENTRIES),
              f"{len(sections)} results for ...d88 and the {len(CLIMBING_ENTRIES)} images of {CLIMBING}")
        if len(sections) == 1 + len(CLIMBING_ENTRIES):
            base = len(page_sections(driver)) - len(sections)
            compare("...d88", sections[0], expected["...d88"], "complete", "...d88")
            check_zip("...d88", base, "...d88", expected["...d88"], driver, downloads)
            for index, (entry, name, folder) in enumerate(CLIMBING_ENTRIES, 1):
                label = f"{entry!r} from {CLIMBING}"
                native_image = in_archive(expected[CLIMBING + ":" + name], expected[CLIMBING])
                compare(label, sections[index], native_image, "complete", name)
                check_zip(label, base + index, name, native_image, driver, downloads, folder)

        # Larger than a D88 image can be: read as the command line reads it.
        sections, _ = give([TOO_LARGE])
        compare(TOO_LARGE, sections[0] if sections else None, expected[TOO_LARGE], "complete", TOO_LARGE)

        # 1 GiB: read where it lies. The browser's memory, all its processes,
        # grows by at most 256 MiB.
        time.sleep(1)
        baseline = browser_memory(driver)
        peak = [baseline]

        def sample_memory():
            peak[0] = max(peak[0], browser_memory(driver))
            time.sleep(0.02)

        sections, wall = give([LARGE], watch=sample_memory)
        sample_memory()
        grown = (peak[0] - baseline) / (1 << 20)
        compare(LARGE, sections[0] if sections else None, expected[LARGE], "complete", LARGE)
        if sections:
            check_zip(LARGE, len(page_sections(driver)) - 1, LARGE, expected[LARGE], driver, downloads)
        check(grown <= 256, f"the browser's memory grew by {grown:.0f} MiB for the 1 GiB image")
        figures.append(f"the browser's memory (all its processes) grew by {grown:.0f} MiB for the 1 GiB image "
                       f"(at most 256 MiB), cut in {wall:.0f} ms")

        # What an archive holds is unpacked once, where the reader reads it:
        # a ZIP holding the 1 GiB image, and a gzip file whose stream fills
        # 1.9 GB, which ends with a plain headline. The browser grows by at
        # most 256 and 512 MiB, and the page answers within 250 ms all the
        # while.
        for archive, limit in ((LARGE_ZIP, 256), (BOMB, 512)):
            time.sleep(1)
            baseline = browser_memory(driver)
            peak = [baseline]
            answers = []

            def watch_archive():
                peak[0] = max(peak[0], browser_memory(driver))
                started = time.perf_counter()
                driver.execute_script("return document.getElementById('status').textContent")
                answers.append((time.perf_counter() - started) * 1000)
                time.sleep(0.02)

            sections, wall = give([archive], watch=watch_archive)
            watch_archive()
            grown = (peak[0] - baseline) / (1 << 20)
            slowest = max(answers)
            shown = sections[0] if len(sections) == 1 else None
            if archive == LARGE_ZIP:
                native_image = in_archive(expected[LARGE_ZIP + ":" + LARGE], expected[LARGE_ZIP])
                compare(f"{LARGE} from {LARGE_ZIP}", shown, native_image, "complete", LARGE)
                if shown is not None:
                    check_zip(f"{LARGE} from {LARGE_ZIP}", len(page_sections(driver)) - 1, LARGE, native_image,
                              driver, downloads)
            else:
                status = expected[BOMB]["cut"].returncode
                check(status == 3, f"{BOMB} exits {status} natively")
                # Its zeros are a disk header whose size is 0: said as the
                # same file given by itself is, in one plain headline.
                check(shown is not None and shown["headline"] ==
                      "Not a D88 image: the disk size field (0 bytes) is smaller than one disk header (688 bytes).",
                      f"{BOMB}: the page says {shown['headline'] if shown else None!r}")
            check(grown <= limit, f"the browser's memory grew by {grown:.0f} MiB for {archive} (at most {limit})")
            check(slowest <= 250, f"while it read {archive} the page answered {len(answers)} calls, "
                  f"the slowest in {slowest:.0f} ms")
            figures.append(f"{archive}: the browser's memory grew by {grown:.0f} MiB (at most {limit} MiB), "
                           f"read in {wall:.0f} ms; the page answered {len(answers)} script calls, the slowest in "
                           f"{slowest:.0f} ms (at most 250)")

        # The crafted image: the page answers a script call within 250 ms
        # all the while it cuts.
        answers = []

        def ask():
            started = time.perf_counter()
            driver.execute_script("return document.getElementById('status').textContent")
            answers.append((time.perf_counter() - started) * 1000)
            time.sleep(0.005)

        sections, wall = give([SHARED], watch=ask)
        compare(SHARED, sections[0] if sections else None, expected[SHARED], "complete", SHARED)
        slowest = max(answers) if answers else float("inf")
        check(len(answers) >= 5 and slowest <= 250,
              f"while it cut the crafted image the page answered {len(answers)} calls, the slowest in {slowest:.0f} ms")
        figures.append(f"while it cut the crafted image ({wall:.0f} ms, native {expected[SHARED]['ms']:.0f} ms) "
                       f"the page answered {len(answers)} script calls, the slowest in {slowest:.0f} ms (at most 250)")
        if sections:
            check_zip(SHARED, len(page_sections(driver)) - 1, SHARED, expected[SHARED], driver, downloads)

        # The file changes on disk while it is cut: the browser refuses
        # what is read after, and the headline says the file changed.
        shutil.copy(images / SHARED, images / "changing.d88")

        # Soon after it is given: the reader goes through the 64 disks fast,
        # and what it has read already is not read again.
        def change():
            if time.perf_counter() - started[0] > 0.2 and not changed[0]:
                with open(images / "changing.d88", "ab") as changing:
                    changing.write(b"\0" * 4096)
                changed[0] = True
            time.sleep(0.01)

        started, changed = [time.perf_counter()], [False]
        sections, _ = give(["changing.d88"], watch=change)
        shown = sections[0] if sections else {"outcome": None, "headline": None, "status": None}
        check(changed[0] and shown["outcome"] == "trouble" and shown["status"] == "1"
              and "changed" in shown["headline"],
              f"changing.d88: the page says {shown['outcome']!r} (status {shown['status']}): {shown['headline']!r}")

        # Not one request besides loading the page itself.
        made = requests_made(driver, page_url)
        check(made == [], f"the page made requests: {made[:5]}")
        errors = [e for e in driver.get_log("browser") if e.get("level") == "SEVERE"]
        check(errors == [], f"the console holds errors: {errors[:3]}")

        unlabelled = driver.execute_script("""
            return Array.from(document.querySelectorAll('input, a, button, [tabindex]')).filter((e) => {
                const labelled = e.labels && e.labels.length > 0;
                return !(labelled || e.getAttribute('aria-label') || e.getAttribute('aria-labelledby')
                         || ((e.tagName === 'A' || e.tagName === 'BUTTON') && e.textContent.trim()));
            }).map((e) => e.outerHTML.slice(0, 80));
        """)
        check(unlabelled == [], f"controls without a label: {unlabelled[:3]}")

        # The complete, the damaged and the not-a-D88 outcomes, as a user
        # sees them at a desktop's and a phone's width; the page never
        # scrolls sideways on a phone (a table scrolls inside its region).
        driver.find_element(By.ID, "clear").click()
        give(["demo.d88", "not-a-disk.txt", "damaged.d88"])
        for width, height, suffix in ((1000, 1250, ""), (390, 1500, "-phone")):
            driver.set_window_size(width, height)
            overflow = driver.execute_script(
                "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
            check(overflow <= 0, f"at {width} pixels wide the page is {overflow} pixels too wide")
            if args.screenshot:
                args.screenshot.parent.mkdir(parents=True, exist_ok=True)
                driver.execute_script(
                    "document.activeElement.blur(); document.getElementById('choose-heading').scrollIntoView()")
                shot = args.screenshot.with_name(args.screenshot.stem + suffix + args.screenshot.suffix)
                driver.save_screenshot(str(shot))

        # The policy is in force: a request is refused before it is made.
        refused = driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            let violated = false;
            document.addEventListener('securitypolicyviolation', () => { violated = true; });
            fetch('http://127.0.0.1:9/').then(() => done('fetched'), () => setTimeout(() => done(violated ? 'refused' : 'failed'), 100));
        """)
        check(refused == "refused", f"a fetch from the page was not refused by its policy: {refused}")
    finally:
        driver.quit()

    print("web: from giving the page an image to its results drawn (the page's own count; the test's), and the")
    print("web: native tool's cut and -l:")
    for name, (elapsed, wall, native_ms) in timings.items():
        print(f"web:   {name:22} page {elapsed:7.1f} ms (test {wall:7.1f} ms), native {native_ms:6.1f} ms")
    for figure in figures:
        print("web: " + figure)
    check_static_host(page, images, expected, work)
    check_languages(page, images, native, work)
    if failures:
        print(f"web: {len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("web: the page matches the native tool on every image; no request was made")
    return 0


if __name__ == "__main__":
    sys.exit(main())
