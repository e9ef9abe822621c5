#!/usr/bin/python3
"""Program-level fuzzer: pipes random `kv` and widget sub-commands, with
arguments drawn from a table of hostile values, into the running viewer (the
sanitizer build by default) and checks after every batch that it is still
alive and answering: each batch ends with a sentinel `puts` that must come
back.

  fuzz/viewer_fuzz.py [--seconds N] [--batches N] [--seed S] [--viewer PATH]
      (stops after N seconds, or N batches, whichever comes first)
  fuzz/viewer_fuzz.py --replay FILE      (pipes a kept session once more)

Seeded and reproducible: the seed is printed first, and the same seed sends
the same commands.  On a failure the failing batch is printed, and the whole
session up to it is kept as a Tcl file that `korvel3d < FILE` replays.
Exits 0 when the viewer answered every batch, 1 when it died, hung or a
sanitizer reported, 2 on a usage or set-up error.
"""
import argparse
import os
import random
import selectors
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Sub-commands that legitimately end or block the program, or that could
# write outside the session's folder: never sent.
EXCLUDED = {
    "exit": "ends the program",
    "vwait": "waits for a variable nobody sets",
    "tk_messageBox": "a modal dialog waits for a click",
    "tk_getOpenFile": "a modal file dialog",
    "tk_getSaveFile": "a modal file dialog",
    "recorder play": "a paused playback waits in vwait",
    "keyboard >": "the '>' key starts a playback",
    "keyboard <": "the '<' key is the playback's own",
    "Togl's own words": "configure, cget, destroy... are Togl's, not ours",
}

KV_WORDS = {
    "posable": ["create", "delete", "get", "set", "list", "type", "couple", "offset", "translate",
                "translate_wrapper", "exaggerate", "substitute", "unset", "object", "window"],
    "explainobject": [], "hideobject": [], "showobject": [], "loadobject": [], "openobject": [],
    "newobject": [], "saveobject": [], "deleteobject": [], "reloadobject": [], "buildscene": [],
    "clearScene": [], "getObjectTypes": [], "getObjectExtensions": [], "getobjext": [],
    "projection": ["Mercator", "Polar", "UTM", "apply", "create", "delete", "init", "invert", "list"],
    "animator": ["create", "delete", "list", "types"],
    "tellObject": [], "tellSelectedObject": [],
    "address": ["addchild", "create", "delete", "list", "numchildren", "removechild", "reparent",
                "toplevel", "type"],
    "getOrigin": [], "setTransparentBlendThreshold": [], "saveimage": [],
}

# The main window's words and how many arguments each takes at most.
WIDGET_WORDS = {
    "idleCallBack": 0, "keyboard": 6, "motion": 4, "mouse": 5, "bgcolor": 1,
    "setPointerForRetrieval": 2, "recordCommand": 2, "recordTimestamp": 1, "recordBookmark": 1,
    "recorder": 3, "overview": 0, "restoreSubwindows": 0, "limitScale": 2, "createSubwindow": 4,
    "lockTo": 3, "inParent": 2, "setHeightExaggeration": 1, "plotPoint": 4,
    "getHeightExaggeration": 0, "useHeightExaggeration": 1, "distanceToFarPlane": 0,
    "getEyepoint": 0, "wheel": 3, "frame": 1, "subwindowDestroy": 1, "viewMovesWithWindow": 1,
    "setWorkspaceLocation": 3, "setWorkspaceHeading": 1, "setWorkspacePitch": 1,
    "postSubToglMenu": 3,
}
RECORDER_WORDS = ["file", "record", "pause", "stop", "time"]

# The colour-table editor's words.
CLUT_WORDS = ["inittexture", "loadtexture", "savetexture", "deletetexture", "defaulttexture",
              "usedeftexture", "usecustomtexture", "displaytexture", "editclut", "addclutelement",
              "setclutelement", "deleteclutelement", "modifyclutextents", "createclutrange",
              "clearclut"]

HOSTILE = [
    "0", "1", "2", "3", "-1", "7", "255", "256", "65536", "2147483647", "2147483648", "-2147483648",
    "-2147483649", "4294967296", "9223372036854775807", "9223372036854775808", "-9223372036854775809",
    "1e39", "-1e39", "1e308", "1e309", "-1e308", "4.9e-324", "0.5", "-0.0", "1.5", "nan", "NaN", "-nan",
    "inf", "-inf", "Inf", "infinity", "0x10", "010", "1e", "2abc", "bogus", "", " ", "  ", "\t",
    "a b c", "{a b} c", "{", "}", "{}", "{{}}", "\\", "\"", "\"\"", "[exit]", "[exec true]",
    "[set ::fuzzed 1]", "$x", "${x}", "$::argv", ";", "; exit", "\n", "a\nb", "%", "%s%n%x",
    "x" * 5000, "9" * 400, "-" * 300, "é.gutm", "日本語", "\u00e9\u0301", "\U0001f600",
    "main", "sub0", "sub1", ".glwindow", ".", "Object", "Window", "Window.main", "#ff0000",
    "#", "#zzzzzz", "#ffffffffffffffffff", "world", "screen", "translate", "scale", "position",
    "heading", "pitch", "roll", "unlock", "file.zeb", "sub/dir/x.zeb", "/nonexistent-dir/x", "nonexistent.gutm",
]


def word(text):
    """One Tcl word whose value is text, whatever text holds."""
    if text == "":
        return "{}"
    out = []
    for ch in text:
        if ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch in " ;$[]{}\"\\#":
            out.append("\\" + ch)
        else:
            out.append(ch)
    return "".join(out)


class Generator:
    """Random commands from the tables, reproducible from the seed."""

    def __init__(self, seed, files):
        self.rng = random.Random(seed)
        self.files = files

    def value(self):
        r = self.rng.random()
        if r < 0.15 and self.files:
            return self.rng.choice(self.files)
        if r < 0.25:
            return str(self.rng.randint(-5, 40))
        return self.rng.choice(HOSTILE)

    def args(self, most):
        return [self.value() for _ in range(self.rng.randint(0, most))]

    def kv(self):
        name = self.rng.choice(sorted(KV_WORDS))
        words = ["kv", name]
        if KV_WORDS[name] and self.rng.random() < 0.85:
            words.append(self.rng.choice(KV_WORDS[name]))
        if name == "loadobject" and self.rng.random() < 0.7:
            words.append(self.rng.choice(self.files))
        words += self.args(5)
        return " ".join(word(w) for w in words)

    def widget(self):
        name = self.rng.choice(sorted(WIDGET_WORDS))
        words = [name]
        if name == "recorder":
            words.append(self.rng.choice(RECORDER_WORDS))
        words += self.args(WIDGET_WORDS[name] + 1)
        if name == "keyboard":
            # Keys the playback owns stay out (see EXCLUDED).
            words = [w if w not in (">", "<", "62", "60") else "a" for w in words]
        return ".glwindow " + " ".join(word(w) for w in words)

    def clut(self):
        words = [self.rng.choice(CLUT_WORDS)] + self.args(5)
        return "if {[winfo exists .cluted.gl]} {.cluted.gl " + " ".join(word(w) for w in words) + "}"

    def command(self):
        r = self.rng.random()
        if r < 0.45:
            line = self.kv()
        elif r < 0.9:
            line = self.widget()
        else:
            line = self.clut()
        return "catch {" + line + "}"

    def batch(self, size):
        return [self.command() for _ in range(size)]


PRELUDE = """proc bgerror {m} { puts stderr "bgerror: [string range $m 0 200]" }
set ::fuzzed 0
"""

# What a sanitizer or the run-time prints when it catches a fault.
FAULT_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer", "Segmentation fault",
               "Tcl_Panic", "panic")


class Viewer:
    """The viewer under its own Xvfb, fed on standard input."""

    def __init__(self, viewer, work):
        self.work = work
        self.xvfb = None
        display_file = os.path.join(work, "display")
        with open(display_file, "w") as out:
            self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(out.fileno()), "-noreset", "-screen", "0",
                                          "1280x1024x24", "-nolisten", "tcp"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         pass_fds=(out.fileno(),))
        deadline = time.time() + 20
        while time.time() < deadline and not open(display_file).read().strip():
            time.sleep(0.05)
        display = open(display_file).read().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")
        ui = os.path.join(work, "ui")
        home = os.path.join(work, "home")
        os.makedirs(ui, exist_ok=True)
        os.makedirs(home, exist_ok=True)
        with open(os.path.join(ui, "Korvel3D.conf"), "w") as conf:
            conf.write("set appdir [list %s]\n" % os.path.join(ROOT, "ui"))
        env = dict(os.environ, DISPLAY=":" + display, KORVEL3D=ui, HOME=home, SDL_AUDIODRIVER="dummy",
                   SDL_VIDEODRIVER="dummy", LIBGL_ALWAYS_SOFTWARE="1", MESA_SHADER_CACHE_DISABLE="true",
                   ASAN_OPTIONS="detect_leaks=0:abort_on_error=0",
                   UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
        self.errors_path = os.path.join(work, "viewer.err")
        self.errors = open(self.errors_path, "w")
        self.proc = subprocess.Popen([viewer], cwd=os.path.join(work, "files"), env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.errors)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.proc.stdout, selectors.EVENT_READ)
        self.pending = b""

    def send(self, text):
        try:
            self.proc.stdin.write(text.encode("utf-8", "surrogatepass"))
            self.proc.stdin.flush()
            return True
        except (BrokenPipeError, OSError):
            return False

    def wait_for(self, line, timeout):
        """True when the viewer printed line within timeout seconds."""
        want = line.encode()
        deadline = time.time() + timeout
        while time.time() < deadline:
            for raw in self.pending.split(b"\n")[:-1]:
                if raw.strip() == want:
                    self.pending = self.pending[self.pending.index(raw) + len(raw) + 1:]
                    return True
            self.pending = self.pending[self.pending.rfind(b"\n") + 1:] if b"\n" in self.pending else self.pending
            if not self.selector.select(timeout=max(0.0, min(1.0, deadline - time.time()))):
                # A sanitizer's report ends the wait: the viewer may hang
                # on its way out after one.
                if self.proc.poll() is not None or self.faults()[0]:
                    return False
                continue
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                return False
            self.pending += chunk
        return False

    def faults(self):
        self.errors.flush()
        with open(self.errors_path, errors="replace") as err:
            text = err.read()
        return [l for l in text.splitlines() if any(m in l for m in FAULT_MARKS)], text

    def close(self):
        if self.proc.poll() is None and self.faults()[0]:
            self.proc.kill()
        if self.proc.poll() is None:
            self.send("exit 0\n")
            try:
                self.proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.xvfb:
            self.xvfb.kill()
            self.xvfb.wait()


def fixture_files(files_dir):
    """Copies one seed file of each reader into the session's folder (saving
    an object writes beside its file, never into the source tree)."""
    names = []
    seeds = os.path.join(ROOT, "fuzz", "seeds")
    for target in sorted(os.listdir(seeds)):
        if target in ("mpeg_source", "stream", "scene_file"):
            continue  # movies, streams and whole scenes have fuzzers of their own
        for name in sorted(os.listdir(os.path.join(seeds, target)))[:1]:
            shutil.copy(os.path.join(seeds, target, name), os.path.join(files_dir, name))
            names.append(name)
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--batches", type=int, default=0, help="stop after this many batches too (0: by time only)")
    parser.add_argument("--batch-size", type=int, default=25)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--viewer", default=os.path.join(ROOT, "build-asan", "korvel3d"))
    parser.add_argument("--timeout", type=float, default=180, help="seconds a batch may take")
    parser.add_argument("--keep", default=None, help="folder for the kept session (default: the work folder)")
    parser.add_argument("--replay", default=None)
    options = parser.parse_args()
    options.viewer = os.path.abspath(options.viewer)
    if not os.access(options.viewer, os.X_OK):
        print("viewer_fuzz: no viewer at %s (build it first)" % options.viewer, file=sys.stderr)
        return 2
    seed = options.seed if options.seed is not None else int(time.time() * 1000) % 1000000007
    print("viewer_fuzz: seed %d (excluded: %s)" % (seed, ", ".join(sorted(EXCLUDED))), flush=True)
    work = tempfile.mkdtemp(prefix="kv_viewer_fuzz_")
    files_dir = os.path.join(work, "files")
    os.makedirs(files_dir)
    files = fixture_files(files_dir)
    viewer = Viewer(options.viewer, work)
    session = [PRELUDE]
    status = 0
    batches = 0
    try:
        if not viewer.send(PRELUDE + "puts FUZZ-READY; flush stdout\n") or not viewer.wait_for("FUZZ-READY", options.timeout):
            print("viewer_fuzz: the viewer did not start", file=sys.stderr)
            print(viewer.faults()[1][-3000:], file=sys.stderr)
            return 2
        if options.replay:
            batches_text = [open(options.replay, encoding="utf-8", errors="surrogateescape").read()]
        generator = Generator(seed, files)
        deadline = time.time() + options.seconds
        while True:
            if options.replay:
                if batches >= 1:
                    break
                lines = batches_text
            else:
                if (options.batches and batches >= options.batches) or time.time() >= deadline:
                    break
                lines = generator.batch(options.batch_size)
            sentinel = "FUZZ-ALIVE %d" % batches
            text = "\n".join(lines) + "\ncatch {.glwindow idleCallBack}\nputs {%s}; flush stdout\n" % sentinel
            session.append(text)
            answered = viewer.send(text) and viewer.wait_for(sentinel, options.timeout)
            faults, _ = viewer.faults()
            if not answered or faults:
                if faults:
                    state = "reported a fault"
                elif viewer.proc.poll() is not None:
                    state = "exited with %s" % viewer.proc.returncode
                else:
                    state = "did not answer within %gs" % options.timeout
                print("viewer_fuzz: batch %d (seed %d): the viewer %s" % (batches, seed, state))
                for line in faults[:20]:
                    print("  " + line)
                print("the failing batch:")
                print(text)
                keep = options.keep or work
                os.makedirs(keep, exist_ok=True)
                replay = os.path.join(keep, "viewer_fuzz_%d.tcl" % seed)
                with open(replay, "w", encoding="utf-8", errors="surrogateescape") as out:
                    out.write("".join(session) + "exit 0\n")
                print("the whole session is kept in %s (run from a folder holding the files of %s)"
                      % (replay, files_dir))
                print("sanitizer output: %s" % viewer.errors_path)
                status = 1
                break
            batches += 1
    finally:
        viewer.close()
    _, errors = viewer.faults()
    backgrounds = [l for l in errors.splitlines() if l.startswith("bgerror:")]
    if status == 0:
        print("viewer_fuzz: %d batches of %d commands answered (seed %d, %d background errors)"
              % (batches, options.batch_size, seed, len(backgrounds)))
        # Errors that reached the event loop rather than the command that
        # caused them: not faults of the run, but worth a look.
        for line in sorted(set(backgrounds))[:10]:
            print("  " + line)
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
