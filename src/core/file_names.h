#pragma once

// File names made from text a user typed or a server sent, under one set of rules, those of Windows (the
// strictest of the systems the client runs on) and of reading a name as it is: no character Windows
// refuses (: * ? " < > | / \), no control character (C0, DEL, C1), no direction mark, embedding, override
// or isolate; not ending in a dot or a space; not a device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, also
// with a superscript digit, with any extension, in any letter case); at most 255 characters.

#include <QString>

namespace kelvora {

inline constexpr qsizetype kMaxFileNameLength = 255;

bool isRefusedFileNameChar(char16_t c);
// "CON", "con.pdf", "nul .txt", "LPT1.tar.gz": the part before the first dot, less trailing blanks.
bool isWindowsDeviceName(const QString& name);

// The name made safe: every refused character and every trailing dot or space becomes "_", a device
// name's stem gets "_" added ("CON.pdf" gives "CON_.pdf"), a name over 255 characters is cut before its
// extension, and an empty one is "_". So "Invoice_T1/INV/0001.pdf" gives "Invoice_T1_INV_0001.pdf".
QString safeFileName(const QString& name);

// A character a reader cannot see: a format character (a zero-width space or joiner, the byte order
// mark U+FEFF, a soft hyphen, ...) or another of Unicode's default-ignorable code points (variation
// selectors, the Hangul fillers, tags). Such a name looks like another one, and a leading U+FEFF is
// taken for a byte order mark and dropped when the name is read back from UTF-8.
bool isInvisibleChar(char32_t c);

// True for a bare file name that can be joined to a folder and put into a URL as one segment, and that
// means the same file on Windows: one that safeFileName leaves as it is, not empty, without ".." and
// without an invisible character.
bool isPlainFileName(const QString& name);

} // namespace kelvora
