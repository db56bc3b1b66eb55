#!/usr/bin/env python3
# record_sync.py -- the timing half of tools/record.sh: runs the show while the screen is
# captured, then works out where the picture starts and where the music belongs.
#
#   record_sync.py run PROGRAM DATA AUDIO.raw SECONDS PROGRESS TIMING.json
#       runs the show with its music going to AUDIO.raw through SDL's disk driver, prints
#       progress on standard error, ends the show after SECONDS (0: let it end by itself)
#       and writes the moments it saw to TIMING.json.
#   record_sync.py align CAPTURE FFMPEG.log TIMING.json AUDIO.raw SECONDS
#       prints shell assignments: when the capture first shows the island, how many
#       frames to keep and how many samples to shift the music by.
#
# All moments are on the wall clock, which is also the clock of x11grab's timestamps.
import json
import os
import re
import signal
import subprocess
import sys
import threading
import time

RATE = 44100           # the show opens its sound at 44.1 kHz, 16-bit stereo
FRAME_BYTES = 4
FPS = 60
TICKS_PER_SECOND = 60


def fail(message):
    print(f"record: {message}", file=sys.stderr)
    sys.exit(1)


def dropped_so_far(path):
    """Frames the capture has dropped so far, from ffmpeg's -progress file: on the
    60-a-second timeline a grab that came too late for its place is dropped (and the
    place filled by repeating the frame before)."""
    try:
        with open(path, encoding="ascii", errors="replace") as f:
            found = re.findall(r"^drop_frames=(\d+)$", f.read()[-4096:], re.M)
    except OSError:
        return 0
    return int(found[-1]) if found else 0


class Trace:
    """Follows the show's trace: the first tick line and when it came, the last tick, the end."""

    def __init__(self, pipe):
        self.pipe = pipe
        self.first_tick = None
        self.first_time = None
        self.last_tick = 0
        self.end_time = None
        self.updates = 0  # world updates, one SPRITE ME line each
        self.updates_before = 0  # ... up to the first tick seen
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        tail = b""
        while True:
            chunk = self.pipe.read1(1 << 16)
            now = time.time()
            if not chunk:
                self.end_time = now
                return
            text = tail + chunk
            self.updates += text.count(b"SPRITE ME: ") - tail.count(b"SPRITE ME: ")
            at = text.rfind(b"[EVENTTIMER ")
            if at >= 0:
                end = text.find(b"]", at)
                if end >= 0:
                    tick = int(text[at + 12:end])
                    if self.first_tick is None:
                        self.first_tick, self.first_time = tick, now
                        self.updates_before = self.updates
                    self.last_tick = tick
            tail = text[-32:]


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def run(program, data, audio, seconds, progress, timing_path):
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio)
    env.pop("AUDIODEV", None)
    err = open(timing_path + ".err", "wb")
    try:
        # --scale 1: the library's own 320 x 240 mode, the picture pixel for pixel.
        process = subprocess.Popen([program, "--scale", "1"], cwd=data, env=env, stdout=subprocess.PIPE, stderr=err)
    except OSError as e:
        fail(f"cannot run {program}: {e.strerror}")
    # A TERM from record.sh (on Ctrl+C, say) ends the show too; record.sh cleans up the rest.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        return follow(process, audio, seconds, progress, timing_path)
    finally:
        stop(process)


def follow(process, audio, seconds, progress, timing_path):
    trace = Trace(process.stdout)
    started = time.time()
    first_write = None   # when the sound device took its first chunk, to the millisecond
    last_report = 0.0
    stopped_at = None
    dropped_before = 0
    while True:
        now = time.time()
        if first_write is None and os.path.exists(audio) and os.path.getsize(audio) > 0:
            first_write = now
        ended = process.poll() is not None
        if trace.first_tick is None:
            if ended:
                break
            if now - started > 120:
                fail("the show did not start within 120 s")
            # Until the show's first pass, what is lost is start-up, cut away with the black frames.
            dropped_before = dropped_so_far(progress)
        else:
            done = (trace.last_tick - trace.first_tick) / TICKS_PER_SECOND
            if now - last_report >= 0.5 or ended:
                report(done, seconds, dropped_so_far(progress) - dropped_before)
                last_report = now
            if ended:
                break
            # Half a second past the mark on both clocks, so the capture holds all of it.
            if seconds > 0 and done >= seconds + 0.5 and now - trace.first_time >= seconds + 0.5:
                stopped_at = now
                break
        time.sleep(0.001 if first_write is None and now - started < 120 else 0.05)
    if last_report:
        print(file=sys.stderr)
        # A show starved of processor time skips world updates (one is due every three
        # ticks): then the recording is not the show as it runs on an idle machine.
        due = (trace.last_tick - trace.first_tick) // 3
        print(f"record: the show made {trace.updates - trace.updates_before} of about {due} world updates",
              file=sys.stderr)
    end = stopped_at if stopped_at is not None else ended_by_itself(process, trace, timing_path)
    with open(timing_path, "w") as f:
        json.dump({"first_trace": trace.first_time, "end": end, "ended_itself": stopped_at is None,
                   "first_write": first_write}, f)
    return 0


def report(done, seconds, dropped):
    total = f"{seconds} s" if seconds > 0 else "the whole show (360 s)"
    print(f"\rrecord: {max(done, 0):6.1f} s of {total}, {dropped} frames dropped  ",
          end="", file=sys.stderr, flush=True)


def ended_by_itself(process, trace, timing_path):
    """When a show that ended on its own did so; fails when it failed."""
    status = process.wait()
    trace.thread.join(5)
    if status < 0:
        fail(f"the show was stopped by {signal.Signals(-status).name}")
    if status != 0:
        with open(timing_path + ".err", "rb") as f:
            why = f.read().decode("utf-8", "replace").strip().splitlines()
        fail(f"the show failed with status {status}" + (f": {why[-1]}" if why else ""))
    if trace.first_tick is None:
        fail("the show ended without a trace")
    return trace.end_time or time.time()


def capture_start(log_path):
    with open(log_path, encoding="utf-8", errors="replace") as f:
        found = re.search(r"Input #0, x11grab.*?start: ([0-9.]+)", f.read(), re.S)
    if not found:
        fail("ffmpeg did not say when its capture started")
    return float(found.group(1))


def first_picture(capture):
    """When the first captured frame on which the island is drawn was taken, in seconds
    from the start of the capture (the display is black before)."""
    times = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                            "packet=pts_time", "-of", "csv=p=0", capture],
                           stdout=subprocess.PIPE, check=True, text=True).stdout.split()
    index = picture_index(capture)
    return None if index is None else float(times[index])


def picture_index(capture):
    size = 320 * 240
    decoder = subprocess.Popen(["ffmpeg", "-nostdin", "-v", "error", "-i", capture, "-map", "0:v",
                                "-fps_mode", "passthrough", "-enc_time_base", "-1", "-f", "rawvideo", "-pix_fmt", "gray", "-"],
                               stdout=subprocess.PIPE)
    index = 0
    try:
        while True:
            frame = decoder.stdout.read(size)
            if len(frame) < size:
                return None
            if sum(1 for v in frame[::7] if v > 24) > size // 7 // 4:
                return index
            index += 1
    finally:
        decoder.kill()
        decoder.wait()


def music_start(audio):
    """Index of the first sample of the music: the device plays exact silence before it."""
    with open(audio, "rb") as f:
        data = f.read(RATE * FRAME_BYTES * 10)
    for at in range(0, len(data) - 1, 2):
        if data[at] or data[at + 1]:
            return at // FRAME_BYTES
    return None


def align(capture, log_path, timing_path, audio, seconds):
    with open(timing_path) as f:
        timing = json.load(f)
    t0 = capture_start(log_path)
    at = first_picture(capture)
    if at is None:
        fail("the capture never shows the island")
    picture = t0 + at
    sample = music_start(audio)
    if sample is None or timing["first_write"] is None:
        fail("the music was not captured")
    # A sound device starts playing when it is handed its first chunk and then plays
    # on at its own pace; the disk driver writes each chunk when a device would take it,
    # but late under load, so only its first write is taken as the moment playing began.
    sounds = timing["first_write"] + sample / RATE
    # The capture can only see the picture up to a frame late: when the music came
    # first by less than that, the picture was already up.
    delay = max(0.0, sounds - picture)
    shift = round(delay * RATE) - sample
    if timing["ended_itself"]:
        frames = round((timing["end"] - picture) * FPS)
    else:
        frames = seconds * FPS
    # A hair early, so that rounding cannot leave the first picture out.
    print(f"first_time={max(at - 0.0005, 0):.4f}")
    print(f"frames={frames}")
    print(f"audio_shift={shift}")
    print(f"music_delay_ms={(sounds - picture) * 1000:.0f}")
    return 0


def main(argv):
    if len(argv) == 7 and argv[0] == "run":
        return run(argv[1], argv[2], argv[3], int(argv[4]), argv[5], argv[6])
    if len(argv) == 6 and argv[0] == "align":
        return align(argv[1], argv[2], argv[3], argv[4], int(argv[5]))
    print("usage: record_sync.py run PROGRAM DATA AUDIO SECONDS PROGRESS TIMING\n"
          "       record_sync.py align CAPTURE LOG TIMING AUDIO SECONDS", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
