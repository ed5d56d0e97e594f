#!/usr/bin/env python3
""""Read to me" and the sounds of the Windows program under Wine and Xvfb.

Wine's SAPI (Debian 12's Wine 8.0) makes an ISpVoice, but its Speak is a stub that
answers E_NOTIMPL: no text can reach a voice there. So this test proves what Wine lets it
prove: that Ctrl+R turns Read to me on and off and keeps it in the settings file; that
the first utterance reaches SAPI's ISpVoice::Speak (Wine's own fixme line for it, on the
sapi debug channel); that the reader, refused, says once on standard error and on the
sounds screen that there is no speech service, never asks SAPI again, and goes on working
(the sounds screen, a choice, Exit). The program runs with ALSA's null device, so that
Wine's winmm has a wave output device: the page's music must be played on it (waveOutOpen
and waveOutWrite on the winmm debug channel).

Then a stand-in voice (standin_voice.dll, an in-process COM server) is registered in the
prefix under SAPI's voice class, in Wine's SAPI's place. It speaks nothing, but writes
down what it is given and says it is speaking for a while each utterance, as a voice
would. With it the test proves the rest on the real program: the page's text reaches
ISpVoice::Speak from its heading to its choice, and the music is ducked while the voice
speaks and comes back after: what Wine's winmm gave the device (ALSA's file device
captures it) is compared buffer by buffer with the music's own samples, each buffer
exactly the music or exactly a quarter of it. What no test here proves: that a real
Windows voice speaks the text aloud.

Usage: speech_e2e.py QUILLMOOR_EXE STANDIN_VOICE_DLL ALSA_NULL_CONF MUSIC_WAV ARTEFACT_DIR
(MUSIC_WAV: resources/sounds/wav/THEME_OPENING.wav, the music of the story's first page)
Starts an X server of its own; uses $WINEPREFIX when it is set, else a fresh prefix.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import wine_test
from wine_test import check, run, settled, start_xvfb, summary

EXE, VOICE_DLL, ALSA_NULL, MUSIC, ARTEFACTS = (os.path.abspath(a) for a in sys.argv[1:6])
ARTEFACTS = os.path.join(ARTEFACTS, "speech")
os.makedirs(ARTEFACTS, exist_ok=True)
DUMP_NAME = "layout.txt"
NOTE = "quillmoor: Read to me: the system's voice is not available"
# SAPI's voice class (CLSID_SpVoice), where the stand-in voice is registered.
VOICE_KEY = r"HKLM\Software\Classes\CLSID\{96749377-3391-11D2-9EE3-00C04F797396}\InprocServer32"
BUFFER_FRAMES = 22050 * 60 // 1000  # the program's 60 ms buffers of the 22050 Hz music


def keys(*names):
    for k in names:
        run("xdotool", "key", "--delay", "80", k)
        time.sleep(0.7)


def shot(name):
    run("import", "-window", "root", os.path.join(ARTEFACTS, name + ".png"))


def read_dump(game):
    """The layout dump: its entries and icons as (kind, id, rect), and the client origin."""
    try:
        with open(os.path.join(game, DUMP_NAME)) as f:
            text = f.read()
    except OSError:
        return None
    lines = text.splitlines()
    if not lines or not lines[0].startswith("page ") or not lines[-1].startswith("client-origin"):
        return None
    entries = []
    for line in lines[1:-1]:
        parts = line.split()
        fields = dict(p.split("=", 1) for p in parts[1:] if "=" in p)
        numbers = [int(p) for p in parts[1:] if re.fullmatch(r"-?\d+", p)]
        entries.append((parts[0], int(fields.get("id", 0)), numbers[:4]))
    origin = [int(v) for v in lines[-1].split()[1:3]]
    return {"text": text, "entries": entries, "origin": origin,
            "buttons": [e[2] for e in entries if e[0] == "button"]}


def is_story_page(d):
    return d["entries"] and d["entries"][0][0] == "heading"


def is_sounds_screen(d):
    return any(e[0] == "button" and e[1] == 518 for e in d["entries"])


def click_rect(d, rect):
    left, top, right, bottom = rect
    x, y = d["origin"]
    run("xdotool", "mousemove", str(x + (left + right) // 2), str(y + (top + bottom) // 2),
        "click", "1")


def click_icon(d, command):
    for kind, ident, rect in d["entries"]:
        if kind == "icon" and ident == command:
            click_rect(d, rect)
            return


def wait_for(game, accept, seconds=20):
    """The layout dump once accept() takes it and it has stayed the same a moment."""
    return settled(lambda: read_dump(game), accept, seconds)


def click_ok(d):
    """The sounds screen's Ok button."""
    for kind, ident, rect in d["entries"]:
        if kind == "button" and ident == 519:
            click_rect(d, rect)
            return


def texts(d):
    return sum(1 for e in d["entries"] if e[0] == "text")


def settings_path(prefix):
    for d, _, files in os.walk(os.path.join(prefix, "drive_c", "users")):
        if "settings.ini" in files and os.path.basename(d) == "quillmoor":
            return os.path.join(d, "settings.ini")
    return None


def settings_text(prefix):
    path = settings_path(prefix)
    return open(path).read() if path else ""


def windows_path(path):
    """A path of this machine as Wine's drive Z: shows it."""
    return "Z:" + path.replace("/", "\\")


def log_text(path):
    with open(path, errors="replace") as f:
        return f.read().replace("\r", "")


def start(game, env, err_path):
    """The program, sound on, with the story's first page saved: the opening sequence
    ends on the book information screen."""
    state = bytearray(72)
    struct.pack_into("<hB", state, 0, 2, 1)
    struct.pack_into("<I", state, 28, 84)
    with open(os.path.join(game, "Tavrel3Quillmoor.dat"), "wb") as f:
        f.write(state)
    if os.path.exists(os.path.join(game, DUMP_NAME)):
        os.remove(os.path.join(game, DUMP_NAME))
    with open(err_path, "w") as err:
        return subprocess.Popen(["wine", EXE, "--layout-dump", DUMP_NAME], cwd=game, env=env,
                                stdout=subprocess.DEVNULL, stderr=err)


def first_page(game):
    """Next from the book information to the story's first page, whose music
    (THEME_OPENING) starts with it; its dump, or None."""
    info = wait_for(game, lambda d: any(e[1] == 513 for e in d["entries"]), 40)
    if not check(info is not None, "the opening sequence ends on the book information"):
        return None
    page = info
    for _ in range(4):  # Next, through what the opening sequence left to show
        click_icon(page, 511)
        page = wait_for(game, lambda d, before=page["text"]: d["text"] != before)
        if page is None or is_story_page(page):
            break
    if not check(page is not None and is_story_page(page), "Next opens the story's first page"):
        return None
    return page


def leave(program):
    keys("alt+m", "e")
    try:
        code = program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        program.kill()
        code = None
    check(code == 0, "Exit from the menu ends the program (%s)" % code)


def wine_sapi(game, env, err_path):
    """Wine's own SAPI: its ISpVoice refuses to speak."""
    program = start(game, env, err_path)
    try:
        page = first_page(game)
        if page is None:
            return
        time.sleep(1.5)
        log = log_text(err_path)
        check("trace:winmm:waveOutOpen" in log and "trace:winmm:waveOutWrite" in log,
              "the page's music is played on the wave output device (%d waveOutWrite)"
              % log.count("trace:winmm:waveOutWrite"))

        # The sounds screen with Read to me off: no note.
        keys("alt+m", "s")
        plain = wait_for(game, is_sounds_screen)
        if not check(plain is not None, "Menu, Sounds shows the sounds screen"):
            return
        shot("1-sounds-off")
        click_ok(plain)
        check(wait_for(game, is_story_page) is not None,
              "Ok goes back to the page")

        keys("ctrl+r")
        time.sleep(1.5)
        shot("2-read-to-me-on")
        log = log_text(err_path)
        speaks = log.count("fixme:sapi:spvoice_Speak")
        check(speaks == 1, "the page's first utterance reaches SAPI's ISpVoice::Speak (%d calls)"
              % speaks)
        check(log.count(NOTE) == 1, "standard error says once that there is no voice (%d)"
              % log.count(NOTE))
        check(re.search(r"^readtome=1$", settings_text(env["WINEPREFIX"]), re.M) is not None,
              "Ctrl+R keeps Read to me in the settings file (%r)" % settings_text(env["WINEPREFIX"]))

        # The sounds screen says so too: the note below the boxes.
        keys("alt+m", "s")
        noted = wait_for(game, is_sounds_screen)
        if not check(noted is not None, "the sounds screen again"):
            return
        shot("3-sounds-no-speech-note")
        check(texts(noted) > texts(plain),
              "the sounds screen shows the note (%d pieces of text, without it %d)"
              % (texts(noted), texts(plain)))
        click_ok(noted)
        if not check(wait_for(game, is_story_page) is not None, "Ok goes back to the page once more"):
            return

        # A choice: the reader goes on, and asks SAPI for nothing more.
        back = read_dump(game)
        hotwords = [e[2] for e in back["entries"] if e[0] == "button" and e[1] >= 5000]
        if not check(hotwords, "the page has a hotword"):
            return
        click_rect(back, hotwords[0])
        nxt = wait_for(game, lambda d: is_story_page(d) and d["text"] != page["text"])
        check(nxt is not None, "the hotword opens the next page")
        shot("4-next-page")
        log = log_text(err_path)
        check(log.count("fixme:sapi:spvoice_Speak") == 1 and log.count(NOTE) == 1,
              "a refused voice is not asked again, nor reported again")
        keys("ctrl+r")
        check("readtome" not in settings_text(env["WINEPREFIX"]),
              "Ctrl+R again turns it off in the settings file")
    finally:
        leave(program)


def samples_of(path):
    """A WAVE file's 16-bit samples (what follows its "data" chunk's header)."""
    data = open(path, "rb").read()
    at = data.find(b"data")
    body = data[at + 8:] if at >= 0 else b""
    return struct.unpack("<%dh" % (len(body) // 2), body[:len(body) // 2 * 2])


def gains(heard, played):
    """Each 60 ms buffer of what the device was given (heard) against the music itself
    (played): "full" or "ducked" when every sample is exactly the music's or a quarter of
    it (rounded towards silence), "silent" when both fit, else "other"."""
    out = []
    for at in range(0, min(len(heard), len(played)), BUFFER_FRAMES):
        h, p = heard[at:at + BUFFER_FRAMES], played[at:at + BUFFER_FRAMES]
        full = h == p
        ducked = len(h) == len(p) and all(a == int(b * 64 / 256) for a, b in zip(h, p))
        out.append("silent" if full and ducked else "full" if full else
                   "ducked" if ducked else "other")
    return out


def stand_in_voice(game, env, work):
    """The stand-in voice in SAPI's place, the device's input captured."""
    added = run("wine", "reg", "add", VOICE_KEY, "/ve", "/d", windows_path(VOICE_DLL), "/f",
                env=env)
    if not check(added.returncode == 0, "the stand-in voice is registered"):
        return
    voice_log = os.path.join(work, "voice.txt")
    capture = os.path.join(work, "heard.wav")
    conf = os.path.join(work, "capture.conf")
    with open(conf, "w") as f:
        f.write('pcm.!default { type file; slave.pcm "null"; file "%s"; format "wav" }\n'
                % capture)
    env = dict(env, ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:" + conf,
               QM_STANDIN_VOICE_LOG=windows_path(voice_log), QM_STANDIN_VOICE_MS="200")
    with open(settings_path(env["WINEPREFIX"]), "w") as f:
        f.write("[reader]\nreadtome=1\n")
    program = start(game, env, os.path.join(ARTEFACTS, "stderr-stand-in.log"))
    try:
        if first_page(game) is None:
            return
        # The opening sequence's screens are read too; the page is read after them.
        choice = "Choice: Go down to Grandmother's study"
        said = []
        end = time.time() + 20
        while time.time() < end and choice not in said:
            time.sleep(0.3)
            if os.path.exists(voice_log):
                said = open(voice_log, encoding="utf-8").read().splitlines()
        shot("5-stand-in-voice")
        page = said[said.index("Fog over Inkwell") - 1:] if "Fog over Inkwell" in said else []
        check(len(page) == 5 and page[0] == "<purge>" and
              page[2].startswith("You are Wren, twelve years old, apprentice copyist") and
              page[2].endswith("Grandmother always has the kettle on.") and
              page[3:] == ["Inkwell village at dawn, fog on the rooftops", choice],
              "the page reaches the voice: heading, text, picture, choice (%s)" % page)
        # The music goes on after the speech; the device is given all of it.
        size, since = -1, time.time()
        while time.time() < end and time.time() - since < 1.5:
            now = os.path.getsize(capture) if os.path.exists(capture) else 0
            if now != size:
                size, since = now, time.time()
            time.sleep(0.2)
    finally:
        leave(program)
    heard = samples_of(capture) if os.path.exists(capture) else ()
    played = samples_of(MUSIC)
    kinds = gains(heard, played)
    runs = "".join("d" if k == "ducked" else "f" if k == "full" else "o" if k == "other" else ""
                   for k in kinds)
    print("the music's %d buffers, silent ones left out: %s" % (len(kinds), re.sub(
        r"(.)\1*", lambda m: "%s%d " % (m.group(1), len(m.group(0))), runs)))
    check(len(heard) >= len(played), "the device was given the whole of the music (%d of %d"
          " samples)" % (len(heard), len(played)))
    check("other" not in kinds, "every buffer is the music at full volume or a quarter of it")
    check(re.fullmatch(r"f*d{3,}f+", runs) is not None,
          "the music is ducked while the voice speaks, and comes back after it")


def main():
    work = tempfile.mkdtemp(prefix="quillmoor-wine-speech-")
    server, display = start_xvfb("1024x768x24")
    env = dict(os.environ, DISPLAY=display, WINEDLLOVERRIDES="mscoree,mshtml=",
               WINEDEBUG="-all,fixme+sapi,trace+winmm",
               ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:" + ALSA_NULL)
    os.environ["DISPLAY"] = display
    if "WINEPREFIX" not in env:
        env["WINEPREFIX"] = os.path.join(work, "prefix")
    if not os.path.isdir(env["WINEPREFIX"]):
        run("wineboot", "-i", env=env)
    err_path = os.path.join(ARTEFACTS, "stderr.log")
    try:
        game = os.path.join(work, "game")
        os.makedirs(game)
        wine_sapi(game, env, err_path)
        stand_in_voice(game, env, work)
    finally:
        run("wineserver", "-k", env=env)
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


try:
    main()
finally:
    print(summary())
sys.exit(1 if wine_test.failed else 0)
