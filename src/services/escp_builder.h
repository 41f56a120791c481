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

    void appendByte(char byte) { m_bytes.append(byte); }
    void appendBytes(const QByteArray& bytes) { m_bytes.append(bytes); }
    void appendBytes(const char* bytes, qsizetype size) { m_bytes.append(bytes, size); }
    void reserve(qsizetype size) { m_bytes.reserve(size); }

    QByteArray build() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace kelvora
