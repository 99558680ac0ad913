#!/usr/bin/python3
"""A speech output module that writes what it is told to say, one utterance a line, to the
file named by SPEECH_FILE instead of sounding it. speech-dispatcher starts it and talks to it
on its standard input and output, one command a line; a message's text comes as lines ending
with a line holding a single dot (a leading dot is doubled)."""
import os
import re
import sys

out_path = os.environ.get("SPEECH_FILE", "/dev/null")


def reply(*lines):
    sys.stdout.write("".join(line + "\n" for line in lines))
    sys.stdout.flush()


def block():
    """The lines up to the closing dot."""
    lines = []
    for line in sys.stdin:
        line = line.rstrip("\n")
        if line == ".":
            break
        lines.append(line[1:] if line.startswith("..") else line)
    return lines


def plain(text):
    # Messages may come as speech markup; the words are what was said.
    text = re.sub(r"<[^>]*>", " ", text)
    for entity, char in (("&lt;", "<"), ("&gt;", ">"), ("&quot;", '"'), ("&apos;", "'"),
                         ("&amp;", "&")):
        text = text.replace(entity, char)
    return " ".join(text.split())


def say(text):
    text = plain(text)
    if text:
        with open(out_path, "a", encoding="utf-8") as out:
            out.write(text + "\n")


for command in sys.stdin:
    command = command.strip()
    if command == "INIT":
        reply("299-speech to file", "299 OK LOADED SUCCESSFULLY")
    elif command in ("AUDIO", "LOGLEVEL", "DEBUG"):
        reply("207 OK RECEIVING SETTINGS")
        block()
        reply("203 OK SETTINGS RECEIVED")
    elif command == "SET":
        reply("203 OK RECEIVING SETTINGS")
        block()
        reply("203 OK SETTINGS RECEIVED")
    elif command in ("SPEAK", "CHAR", "KEY", "SOUND_ICON"):
        reply("202 OK RECEIVING MESSAGE")
        text = "\n".join(block())
        reply("200 OK SPEAKING")
        if command != "SOUND_ICON":
            say(text)
        reply("701 BEGIN", "702 END")
    elif command == "LIST VOICES":
        reply("200-file\tnone\tnone", "200 OK VOICE LIST SENT")
    elif command in ("STOP", "PAUSE"):
        pass
    elif command == "QUIT":
        reply("210 OK QUIT")
        break
    else:
        reply("300 ERR UNKNOWN COMMAND")
