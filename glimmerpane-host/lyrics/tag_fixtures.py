#!/usr/bin/env python3
"""Writes small audio files whose tags hold lyrics, for the embedded-lyrics tests.

usage: tag_fixtures.py FOLDER

Each file is named after what its tags hold. The audio is the least each format needs for a tag
reader to accept the file: sox and flac make FLAC and Ogg Vorbis, a few silent MPEG frames make an
MP3, and the boxes of an empty M4A are written by hand.
"""
import struct
import subprocess
import sys
from pathlib import Path

from mutagen.flac import FLAC
from mutagen.id3 import ID3, SYLT, USLT, Encoding
from mutagen.mp4 import MP4
from mutagen.oggvorbis import OggVorbis

LRC = "[00:01.00]Embedded first line\n[00:03.00]Embedded second line\n"


def silent_mp3(path):
    # MPEG-1 Layer III, 128 kbit/s, 44.1 kHz: 417-byte frames.
    frame = b"\xff\xfb\x90\x64" + bytes(413)
    path.write_bytes(frame * 20)


def empty_m4a(path):
    def box(kind, payload):
        return struct.pack(">I", 8 + len(payload)) + kind + payload

    mvhd = box(b"mvhd", bytes(4) + bytes(8) + struct.pack(">II", 1000, 0) + bytes(80))
    path.write_bytes(box(b"ftyp", b"M4A \x00\x00\x00\x00M4A mp42isom") + box(b"moov", mvhd))


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    wav = folder / "tone.wav"
    subprocess.run(["sox", "-n", "-r", "8000", "-c", "1", "-b", "16", "-e", "signed-integer", str(wav), "synth", "0.5", "sine", "440"], check=True)

    for name, key, text in [("lyrics.flac", "LYRICS", LRC), ("unsynced.flac", "UNSYNCEDLYRICS", LRC),
                            ("plain.flac", "LYRICS", "Words without any times\n")]:
        subprocess.run(["flac", "-s", "-f", "-o", str(folder / name), str(wav)], check=True)
        tags = FLAC(folder / name)
        tags[key] = text
        tags["TITLE"] = "T"
        tags.save()

    subprocess.run(["sox", str(wav), str(folder / "lyrics.ogg")], check=True)
    tags = OggVorbis(folder / "lyrics.ogg")
    tags["LYRICS"] = LRC
    tags.save()

    # SYLT in milliseconds, with line breaks starting lines and words between; a USLT as well,
    # which the SYLT comes before.
    silent_mp3(folder / "sylt.mp3")
    tags = ID3()
    tags.add(SYLT(encoding=Encoding.UTF8, lang="eng", format=2, type=1,
                  text=[("Synced", 1000), (" words", 1500), ("\nSecond line", 3000)]))
    tags.add(USLT(encoding=Encoding.UTF8, lang="eng", desc="", text="[00:01.00]From USLT\n"))
    tags.save(folder / "sylt.mp3")

    silent_mp3(folder / "uslt.mp3")
    tags = ID3()
    tags.add(USLT(encoding=Encoding.UTF16, lang="eng", desc="lyrics", text=LRC))
    tags.save(folder / "uslt.mp3")

    empty_m4a(folder / "lyrics.m4a")
    tags = MP4(folder / "lyrics.m4a")
    tags["\xa9lyr"] = LRC
    tags.save()

    wav.unlink()


if __name__ == "__main__":
    main(sys.argv[1])
