#pragma once

#include "core/http.h"

#include <vector>

namespace kelvora::server {

// One part of a multipart/form-data body.
struct MultipartPart {
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

// The parts of a multipart/form-data body; empty when the body is not one.
std::vector<MultipartPart> multipartParts(const Request& request);

// The first part called `name`, or null.
const MultipartPart* findPart(const std::vector<MultipartPart>& parts, const QString& name);

}  // namespace kelvora::server
