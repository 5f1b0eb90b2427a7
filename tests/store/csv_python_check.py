#!/usr/bin/python3
"""Compares the records the CSV reader splits a table of dialect cases into
with those Python's csv module reads from the same bytes."""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

# name, bytes; the separator is the reader's own (sniffed on the header, or
# given by a "sep=" first line), which Python is then told.
CASES = [
    ("plain_lf", b"a,b,c\n1,2,x\n3,4,y\n"),
    ("crlf", b"a,b,c\r\n1,2,x\r\n3,4,y\r\n"),
    ("lone_cr", b"a,b,c\r1,2,x\r3,4,y"),
    ("no_final_line_end", b"a,b\n1,2"),
    ("quoted_separator", b"\"a,1\",b\n1,\"x,y\"\n"),
    ("doubled_quotes", b"a,b\n1,\"say \"\"hi\"\"\"\n"),
    ("embedded_lf", b"a,b\n1,\"two\nlines\"\n"),
    ("embedded_crlf", b"a,b\r\n1,\"two\r\nlines\"\r\n"),
    ("empty_fields", b"a,b,c\n,,\n1,,3\n"),
    ("quoted_empty", b"a,b\n\"\",1\n"),
    ("semicolon", b"a;b;c\n1.5;2;x,y\n"),
    ("tab", b"a\tb\tc\n1\t2\tx y\n"),
    ("utf8_text", "naïve,größe\nçà,日本\n".encode()),
    ("utf8_bom", b"\xef\xbb\xbfa,b\n1,2\n"),
    ("blank_lines", b"a,b\n\n1,2\n\n3,4\n"),
    ("blank_first_line", b"\na;b\n1;2\n"),
    ("excel_separator_line", b"sep=;\na;b\n1;2\n"),
    ("quote_inside_plain_field", b"a,b\n1,x\"y\n"),
]


def python_records(data, separator):
    text = data.decode("utf-8-sig")
    if text.startswith("sep=") and text[5:6] in ("\n", "\r"):
        text = text.split("\n", 1)[1] if "\n" in text else ""
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=separator))
    # The reader skips blank lines, which Python gives as empty rows.
    return [row for row in rows if row not in ([], [""])]


def main():
    dump = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, data in CASES:
            path = os.path.join(folder, name + ".csv")
            with open(path, "wb") as f:
                f.write(data)
            lines = subprocess.run([dump, path], check=True, capture_output=True, text=True).stdout.splitlines()
            if not lines or not lines[0].startswith("separator "):
                print(f"{name}: the reader refused it: {lines}")
                failures += 1
                continue
            separator = chr(int(lines[0].split()[1]))
            ours = [json.loads(line) for line in lines[1:]]
            theirs = python_records(data, separator)
            if ours != theirs:
                print(f"{name}: the reader gives {ours}, Python's csv module {theirs}")
                failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} dialect cases read as Python's csv module reads them")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
