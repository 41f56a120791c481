#pragma once

#include "core/multipart_part.h"

#include <functional>
#include <vector>

namespace kelvora {

// Makes the parts of an upload. It is called for every send, so a request repeated after a token
// refresh gets a fresh body (a multipart body can be sent only once). The network module builds the
// body from them.
using MultipartBuilder = std::function<std::vector<MultipartPart>()>;

} // namespace kelvora
