#!/usr/bin/env python3
"""Drives the page d88cut.html in headless Chromium and holds it against the
native tool on the same files.

For each image (the demo disk, one with damaged sectors and a missing one, a
truncated one, one without the known disk, a file that is not a D88 image,
and 64 disks cut with "cut any disk"), chosen one by one, several at once
or dropped onto the drop zone, the page must show the native cut's
exit status, its standard output and standard error line for line, and the
table of its -l output row for row; the zip and the single files it offers
must hold the native cut's files byte for byte. The page is opened from
file:// and must make no request at all, keep to its Content-Security-Policy,
work from the keyboard and fit a phone's width; served by a plain web server
it must cut alike and ask for nothing but itself. Prints the time from giving
the page an image to its table shown, beside the native tool's.

    page_test.py --page build-web/d88cut.html --tool build-web-native/d88cut
                 --sample build-web-native/tests/d88sample --work DIR
                 [--screenshot FILE]
"""

import argparse
import base64
import functools
import http.server
import os
import shutil
import subprocess
import sys
import threading
import time
import zipfile
import json
from pathlib import Path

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


# The images, as d88sample makes them: name, d88sample options, forced.
DAMAGED = [
    "--status", "65", "1", "0xA0",   # OPMDRV's first sector: CRC error in the ID field
    "--status", "50", "2", "0xB0",   # MA009's second: CRC error in the data field
    "--status", "53", "3", "0xE0",   # MA019: no address mark, and one more
    "--status", "53", "4", "0xF0",
    "--status", "14", "1", "0x42",   # MB008: an unusual drive status
    "--status", "12", "2", "0x10",   # MB000: deleted data, good data, no warning
    "--remove", "71", "4",           # MB023: not on its track
]
IMAGES = [
    ("damaged sectors.d88", DAMAGED, False),
    ("demo.d88", [], False),
    ("truncated.d88", ["--truncate", "100000"], False),
    ("unknown.d88", ["--unsigned"], False),
    ("not-a-disk.txt", ["--not-d88"], False),
    ("all64.d88", ["--disks", "64"], True),
]


class Native:
    """The native tool run as the page runs it: in the image's folder, with
    the program name d88cut, a cut with -C and a listing with -l."""

    def __init__(self, tool, folder):
        self.tool = tool
        self.folder = folder

    def run(self, args):
        env = dict(os.environ, LC_ALL="C.UTF-8")
        started = time.perf_counter()
        done = subprocess.run(["d88cut"] + args, executable=self.tool, cwd=self.folder, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True)
        return done, (time.perf_counter() - started) * 1000

    def cut(self, name, forced, out):
        flags = ["-f"] if forced else []
        cut, cut_ms = self.run(flags + ["-C", str(out), "--", name])
        listing, list_ms = self.run(flags + ["-l", "--", name])
        return cut, listing, cut_ms + list_ms


def list_rows(text):
    rows = []
    for line in text.splitlines()[1:]:
        fields = line.split(None, 6)
        rows.append({
            "disk": fields[0], "name": fields[1], "size": fields[2], "track": fields[3],
            "sector": fields[4], "state": fields[5], "detail": fields[6] if len(fields) > 6 else "",
        })
    return rows


def page_section(driver, number):
    return driver.execute_script("""
        const sections = document.querySelectorAll('#results section.image');
        const section = sections[arguments[0] - 1];
        if (!section) return null;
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
        return {
            image: section.dataset.image, status: section.dataset.status,
            outcome: section.querySelector('.outcome').textContent,
            elapsed: Number(section.dataset.elapsedMs),
            stdout: text('stdout'), stderr: text('stderr'), rows: rows,
            zip: zip ? zip.getAttribute('download') : null,
        };
    """, number)


STATE_WORDS = {"cut": "cut", "damaged": "cut from damaged sectors", "not-cut": "not cut"}
OUTCOME_WORDS = {0: "All fifty files were cut.", 1: "Trouble", 2: "Some files could not be cut",
                 3: "Nothing was cut"}


def compare(name, shown, cut, listing, label=None):
    name, image = label or name, name
    check(shown is not None, f"{name}: the page shows no result")
    if shown is None:
        return
    check(shown["image"] == image, f"{name}: the result is headed {shown['image']!r}")
    check(shown["status"] == str(cut.returncode),
          f"{name}: the page gives exit status {shown['status']}, the native cut {cut.returncode}")
    check(OUTCOME_WORDS[cut.returncode] in shown["outcome"],
          f"{name}: the outcome reads {shown['outcome']!r}")
    for stream, native in (("stdout", cut.stdout), ("stderr", cut.stderr)):
        lines = native.decode("utf-8").splitlines()
        check(shown[stream] == lines,
              f"{name}: {stream} differs\n  page:   {shown[stream]}\n  native: {lines}")
    native_rows = list_rows(listing.stdout.decode("utf-8"))
    page_rows = [{k: row[k] for k in ("disk", "name", "size", "track", "sector", "state", "detail")}
                 for row in shown["rows"]]
    check(page_rows == native_rows,
          f"{name}: the table differs from -l ({len(page_rows)} rows shown, {len(native_rows)} listed)")
    for row in shown["rows"]:
        check(row["shownName"] == row["name"] and row["shownDetail"] == row["detail"]
              and row["shownState"] == STATE_WORDS[row["state"]],
              f"{name}: the row of {row['name']} shows {row['shownName']!r}, {row['shownState']!r}, "
              f"{row['shownDetail']!r}")
    # One download per file cut, on the row of the last disk that gave it.
    last = {}
    for i, row in enumerate(native_rows):
        if row["state"] != "not-cut":
            last[row["name"]] = i
    for i, row in enumerate(shown["rows"]):
        wanted = [row["name"]] if last.get(row["name"]) == i else []
        check(row["saves"] == wanted, f"{name}: row {i + 1} ({row['name']}) offers {row['saves']}")


def wait_for_download(folder, name, timeout=20):
    path = folder / name
    deadline = time.time() + timeout
    while time.time() < deadline:
        if path.exists() and not any(p.suffix == ".crdownload" for p in folder.iterdir()):
            return path
        time.sleep(0.05)
    return None


def same_files(what, native_dir, files):
    """files: name -> bytes. The native cut's files, byte for byte."""
    native = {p.name: p.read_bytes() for p in native_dir.iterdir()} if native_dir.exists() else {}
    check(sorted(files) == sorted(native), f"{what}: holds {sorted(files)}, the native cut wrote {sorted(native)}")
    for name in sorted(set(files) & set(native)):
        check(files[name] == native[name], f"{what}: {name} differs from the native cut's")


def start_browser(downloads, profile):
    options = webdriver.ChromeOptions()
    chromium = shutil.which("chromium") or shutil.which("chromium-browser") or shutil.which("google-chrome")
    if chromium is None:
        sys.exit("web: no chromium on PATH")
    options.binary_location = chromium
    for argument in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--disable-quic",
                     "--user-data-dir=" + str(profile), "--window-size=1000,1300"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {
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


def requests_made(driver, page_url):
    """Every request made from the page's loading on, but that of the page
    itself, from the performance log (what the browser's own start page
    loaded before it does not count)."""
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
            elif loaded:
                made.append(url)
        elif method == "Network.webSocketCreated":
            made.append(params.get("url", "websocket"))
    if not loaded:
        made.append("(the performance log holds no load of the page itself)")
    return made


def check_static_host(args, page, images, expected, work):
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
        WebDriverWait(driver, 30).until(
            lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
        driver.find_element(By.ID, "images").send_keys(str(images / "demo.d88"))
        WebDriverWait(driver, 60, poll_frequency=0.01).until(
            lambda d: d.execute_script("return document.body.dataset.imagesDone") == "1")
        cut, listing, _, _ = expected["demo.d88"]
        compare("demo.d88", page_section(driver, 1), cut, listing, "demo.d88 (from a web server)")
        made = requests_made(driver, url)
        check(made == [], f"the page from a web server made requests: {made[:5]}")
    finally:
        driver.quit()
        server.shutdown()
        server.server_close()
    check(asked == ["/" + page.name], f"the web server was asked for {asked}")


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

    for name, options, _ in IMAGES:
        subprocess.run([str(args.sample.resolve()), str(images / name)] + options, check=True)
    native = Native(str(args.tool.resolve()), images)
    expected = {}
    for name, _, forced in IMAGES:
        out = work / "native" / name
        cut, listing, elapsed = native.cut(name, forced, out)
        expected[name] = (cut, listing, out, elapsed)
    # The fixtures show what they are meant to.
    check(expected["demo.d88"][0].returncode == 0, "the demo disk does not cut whole natively")
    check(expected["damaged sectors.d88"][0].returncode == 2, "the damaged disk does not exit 2 natively")
    check(b" damaged " in expected["damaged sectors.d88"][1].stdout, "the damaged disk lists no damaged file")
    check(expected["truncated.d88"][0].returncode == 2, "the truncated disk does not exit 2 natively")
    check(expected["unknown.d88"][0].returncode == 3, "the unknown disk does not exit 3 natively")
    check(expected["not-a-disk.txt"][0].returncode == 3, "the text file does not exit 3 natively")

    driver = start_browser(downloads, work / "profile")
    page_url = page.as_uri()
    number = 0
    try:
        driver.get(page_url)
        WebDriverWait(driver, 30).until(
            lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
        picker = driver.find_element(By.ID, "images")
        force = driver.find_element(By.ID, "force")

        # The keyboard reaches the picker and the check box, in that order,
        # and Space ticks the box.
        keys = ActionChains(driver)
        keys.send_keys(Keys.TAB).perform()
        first = driver.execute_script("return document.activeElement.id")
        keys.send_keys(Keys.TAB).perform()
        second = driver.execute_script("return document.activeElement.id")
        check((first, second) == ("images", "force"), f"Tab goes to {first!r}, then {second!r}")
        keys.send_keys(Keys.SPACE).perform()
        check(force.is_selected(), "Space does not tick 'cut any disk'")
        keys.send_keys(Keys.SPACE).perform()
        check(not force.is_selected(), "Space does not clear 'cut any disk'")

        def give(paths):
            """Gives the page `paths` at once; their results, and the
            milliseconds until the page was done with them."""
            nonlocal number
            before = number
            started = time.perf_counter()
            picker.send_keys("\n".join(str(images / p) for p in paths))
            number += len(paths)
            try:
                WebDriverWait(driver, 60, poll_frequency=0.01).until(lambda d: d.execute_script(
                    "return document.body.dataset.imagesDone") == str(number))
            except TimeoutException:
                check(False, f"the page did not finish {paths}")
            wall = (time.perf_counter() - started) * 1000
            return [page_section(driver, before + i + 1) for i in range(len(paths))], wall

        timings = {}
        for name, _, forced in IMAGES:
            if force.is_selected() != forced:
                force.click()
            given, wall = give([name])
            shown = given[0]
            cut, listing, _, native_ms = expected[name]
            compare(name, shown, cut, listing)
            if shown is not None:
                timings[name] = (shown["elapsed"], wall, native_ms)
            if name == "damaged sectors.d88" and args.screenshot:
                # The page as a user sees it after a cut, at a laptop's size.
                args.screenshot.parent.mkdir(parents=True, exist_ok=True)
                driver.set_window_size(900, 1900)
                driver.execute_script("document.activeElement.blur(); window.scrollTo(0, 0)")
                driver.save_screenshot(str(args.screenshot))
                driver.set_window_size(1000, 1300)

        # Several images at once, in the order given.
        if force.is_selected():
            force.click()
        together = ["truncated.d88", "not-a-disk.txt", "demo.d88"]
        for name, shown in zip(together, give(together)[0]):
            cut, listing, _, _ = expected[name]
            compare(name, shown, cut, listing, name + " (given together)")

        # Dropped onto the drop zone rather than chosen.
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
        number += 1
        try:
            WebDriverWait(driver, 60, poll_frequency=0.01).until(lambda d: d.execute_script(
                "return document.body.dataset.imagesDone") == str(number))
            cut, listing, _, _ = expected["damaged sectors.d88"]
            compare("damaged sectors.d88", page_section(driver, number), cut, listing, "damaged sectors.d88 (dropped)")
        except TimeoutException:
            check(False, "the page did not cut an image dropped onto it")

        # The zips and a single file, byte for byte.
        sections = driver.find_elements(By.CSS_SELECTOR, "#results section.image")
        for index, name in ((0, "damaged sectors.d88"), (1, "demo.d88"), (2, "truncated.d88"), (5, "all64.d88")):
            link = sections[index].find_element(By.CSS_SELECTOR, "a.zip")
            zip_name = link.get_attribute("download")
            check(zip_name == name.rsplit(".", 1)[0] + ".zip", f"{name}: the zip is called {zip_name}")
            link.send_keys(Keys.ENTER)  # from the keyboard, as a user would
            path = wait_for_download(downloads, zip_name)
            if not check(path is not None, f"{name}: {zip_name} was not downloaded"):
                continue
            with zipfile.ZipFile(path) as archive:
                check(archive.testzip() is None, f"{zip_name}: a damaged member")
                members = {info.filename: archive.read(info) for info in archive.infolist()}
            same_files(f"{zip_name} from {name}", expected[name][2], members)
            names = list(members)
            order = [row["name"] for row in list_rows(expected[name][1].stdout.decode()) if row["state"] != "not-cut"]
            check(names == list(dict.fromkeys(order)), f"{zip_name}: members not in the cut order")
            path.rename(downloads / ("taken-" + zip_name))
        single = sections[0].find_element(By.CSS_SELECTOR, "tr[data-name='MA009'] a.download")
        single.click()
        path = wait_for_download(downloads, "MA009")
        if check(path is not None, "MA009 was not downloaded alone"):
            check(path.read_bytes() == (expected["damaged sectors.d88"][2] / "MA009").read_bytes(),
                  "MA009 downloaded alone differs from the native cut's")

        # Not one request besides loading the page itself.
        made = requests_made(driver, page_url)
        check(made == [], f"the page made requests: {made[:5]}")
        errors = [e for e in driver.get_log("browser") if e.get("level") == "SEVERE"]
        check(errors == [], f"the console holds errors: {errors[:3]}")

        unlabelled = driver.execute_script("""
            return Array.from(document.querySelectorAll('input, a, [tabindex]')).filter((e) => {
                const labelled = e.labels && e.labels.length > 0;
                return !(labelled || e.getAttribute('aria-label') || e.getAttribute('aria-labelledby')
                         || (e.tagName === 'A' && e.textContent.trim()));
            }).map((e) => e.outerHTML.slice(0, 80));
        """)
        check(unlabelled == [], f"controls without a label: {unlabelled[:3]}")

        # A phone's width: the page never scrolls sideways (a table scrolls
        # inside its own region).
        driver.set_window_size(390, 844)
        overflow = driver.execute_script(
            "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
        check(overflow <= 0, f"at 390 pixels wide the page is {overflow} pixels too wide")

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

    print("web: from giving the page an image to its table drawn (the page's own count; the test's, up to the")
    print("web: zip made too), and the native tool's cut and -l:")
    for name, (elapsed, wall, native_ms) in timings.items():
        print(f"web:   {name:22} page {elapsed:7.1f} ms (test {wall:7.1f} ms), native {native_ms:6.1f} ms")
    check_static_host(args, page, images, expected, work)
    if failures:
        print(f"web: {len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("web: the page matches the native tool on every image; no request was made")
    return 0


if __name__ == "__main__":
    sys.exit(main())
