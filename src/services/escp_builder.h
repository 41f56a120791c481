#pragma once

#include <QByteArray>

namespace kelvora {

// Collects the bytes of an ESC/P stream. The command operations append the printer set-up commands
// every dot-matrix page opens with; everything else is appended as plain bytes.
class EscpBuilder {
public:
    void init();               // ESC @
    void setCP437();           // ESC t 1: graphics character table
    void setPageLength();      // ESC C 36: 36 lines a page
    void setLineSpacing6LPI(); // ESC 2: 1/6 inch line spacing
    void setCondensed();       // SI: condensed pitch

    void appendByte(char byte) { bytes_.append(byte); }
    void appendBytes(const QByteArray& bytes) { bytes_.append(bytes); }
    void appendBytes(const char* bytes, qsizetype size) { bytes_.append(bytes, size); }
    void reserve(qsizetype size) { bytes_.reserve(size); }

    QByteArray build() const { return bytes_; }

private:
    QByteArray bytes_;
};

} // namespace kelvora
