#!/usr/bin/env python3
"""Writes the .xls workbooks of corpus/sheet_reader/ with no module beyond Python's own: the old binary
format, BIFF8 records in a compound file, as small as a reader takes it.

- good.xls: one sheet, the headings of a medicine import and three medicines (names and batches are
  shared texts, prices numbers).
- rows_past_limit.xls: the same cells, but the sheet claims 65,536 rows.
- cells_past_limit.xls: two sheets that each claim 30,000 rows of 20 columns (each within the limits,
  together past the million cells).

Run from anywhere: python3 tests/fuzz/make_xls_fixtures.py"""

import os
import struct

HEADINGS = ["name", "batchNumber", "mrpPrice"]
MEDICINES = [("Old book paracetamol", "XLS-1", 31.5), ("Old book cetirizine", "XLS-2", 18.0),
             ("Old book ranitidine", "XLS-3", 42.25)]

SECTOR = 512
END_OF_CHAIN, FREE, FAT_SECTOR, NO_STREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF
MINI_CUTOFF = 4096  # a smaller stream would live in the mini stream; the workbook is padded past it


def record(kind, body=b""):
    return struct.pack("<HH", kind, len(body)) + body


def bof(substream):
    return record(0x0809, struct.pack("<HHHHII", 0x0600, substream, 0x0DBB, 0x07CC, 0, 6))


def workbook_stream(claimed_sheets):
    """claimed_sheets: (rows, columns) each sheet's dimensions claim; every sheet holds the medicines."""
    texts = HEADINGS + [t for row in MEDICINES for t in row[:2]]
    sst = struct.pack("<II", len(texts), len(texts))
    for t in texts:
        data = t.encode("latin-1")
        sst += struct.pack("<HB", len(data), 0) + data
    sheets = []
    for rows, columns in claimed_sheets:
        sheet = bof(0x0010) + record(0x0200, struct.pack("<IIHHH", 0, rows, 0, columns, 0))
        for col in range(len(HEADINGS)):
            sheet += record(0x00FD, struct.pack("<HHHI", 0, col, 0, col))
        for r, (_, _, price) in enumerate(MEDICINES, start=1):
            first = len(HEADINGS) + 2 * (r - 1)
            sheet += record(0x00FD, struct.pack("<HHHI", r, 0, 0, first))
            sheet += record(0x00FD, struct.pack("<HHHI", r, 1, 0, first + 1))
            sheet += record(0x0203, struct.pack("<HHHd", r, 2, 0, price))
        sheets.append(sheet + record(0x000A))

    names = [("Sheet%d" % (i + 1)).encode() for i in range(len(sheets))]
    head = bof(0x0005) + record(0x0042, struct.pack("<H", 1200))
    boundsheets_len = sum(4 + 8 + len(n) for n in names)
    sst_rec = record(0x00FC, sst)
    tail = record(0x000A)
    used = len(head) + boundsheets_len + len(sst_rec) + len(tail) + sum(map(len, sheets))
    # A record no reader acts on (the interface header) pads the stream out of the mini stream.
    pad = max(0, MINI_CUTOFF - used - 4)
    filler = record(0x00E1, bytes(pad)) if pad else b""
    offset = len(head) + boundsheets_len + len(sst_rec) + len(filler) + len(tail)
    boundsheets = b""
    for name, sheet in zip(names, sheets):
        boundsheets += record(0x0085, struct.pack("<IBBBB", offset, 0, 0, len(name), 0) + name)
        offset += len(sheet)
    stream = head + boundsheets + sst_rec + filler + tail + b"".join(sheets)
    assert len(stream) >= MINI_CUTOFF
    return stream


def directory_entry(name, kind, child, start, size):
    encoded = (name + "\0").encode("utf-16-le") if name else b""
    entry = encoded.ljust(64, b"\0")
    entry += struct.pack("<HBB", len(encoded), kind, 1 if kind else 0)
    entry += struct.pack("<III", NO_STREAM, NO_STREAM, child)
    entry += bytes(16) + struct.pack("<I", 0) + bytes(16)
    entry += struct.pack("<IIi", start, size, 0)
    assert len(entry) == 128
    return entry


def compound_file(stream):
    """Sector 0 the allocation table, 1 the directory, 2 on the workbook stream."""
    sectors = (len(stream) + SECTOR - 1) // SECTOR
    fat = [FAT_SECTOR, END_OF_CHAIN] + [2 + i + 1 for i in range(sectors - 1)] + [END_OF_CHAIN]
    assert len(fat) <= SECTOR // 4
    fat += [FREE] * (SECTOR // 4 - len(fat))
    header = bytes.fromhex("D0CF11E0A1B11AE1") + bytes(16)
    header += struct.pack("<HHHHH", 0x003E, 0x0003, 0xFFFE, 9, 6) + bytes(6)
    header += struct.pack("<IIIIIIIII", 0, 1, 1, 0, MINI_CUTOFF, END_OF_CHAIN, 0, END_OF_CHAIN, 0)
    header += struct.pack("<I", 0) + struct.pack("<I", FREE) * 108
    assert len(header) == SECTOR
    directory = directory_entry("Root Entry", 5, 1, END_OF_CHAIN, 0)
    directory += directory_entry("Workbook", 2, NO_STREAM, 2, len(stream))
    directory += directory_entry("", 0, NO_STREAM, 0, 0) * 2
    return header + struct.pack("<%dI" % len(fat), *fat) + directory + stream.ljust(sectors * SECTOR, b"\0")


if __name__ == "__main__":
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "sheet_reader")
    fixtures = {
        "good.xls": [(len(MEDICINES) + 1, len(HEADINGS))],
        "rows_past_limit.xls": [(65536, len(HEADINGS))],
        "cells_past_limit.xls": [(30000, 20), (30000, 20)],
    }
    for name, claimed in fixtures.items():
        with open(os.path.join(corpus, name), "wb") as out:
            out.write(compound_file(workbook_stream(claimed)))
