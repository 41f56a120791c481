// Any bytes as a dot-matrix job: the preview reads them without a fault and shows no control character
// but the line break.

#include "fuzz_check.h"

#include "services/escp_decoder.h"

using namespace kelvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const EscpRichText rich = EscpDecoder::decodeToRichText(bytes);
    QString joined;
    for (const EscpTextSpan& span : rich.spans) {
        FUZZ_CHECK(!span.text.isEmpty());
        joined += span.text;
    }
    FUZZ_CHECK(joined == rich.plainText());
    for (const QChar c : joined)
        FUZZ_CHECK(c == u'\n' || c.unicode() >= 0x20);
    // Each input byte shows as at most one character and a space after it (double width), or as the page
    // break's own text.
    FUZZ_CHECK(joined.size() <= qsizetype(size) * 22);
    return 0;
}
