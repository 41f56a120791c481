#pragma once

#include <QString>

#include <stdexcept>

namespace kelvora {

// A fault that ends the making of a document: no partial document is returned, the message reaches
// the caller as the failure's text.
class PdfError : public std::runtime_error {
public:
    explicit PdfError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace kelvora
