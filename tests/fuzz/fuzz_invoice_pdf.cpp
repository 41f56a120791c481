// Any JSON as an invoice with its lines: the A5 document is made, or refused with the document error
// (or the readers' error naming the member of the wrong kind, which the caller words the same way), and
// nothing else happens.

#include "fuzz_check.h"

#include "core/json_parse.h"
#include "core/json_readers.h"
#include "services/pdf/invoice_document.h"
#include "services/pdf/pdf_error.h"

#include <string>
#include <vector>

using namespace kelvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureGuiApplication();
    const JsonParseResult parsed = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.ok())
        return 0;
    const json& document = parsed.value;
    std::vector<json> items;
    if (const json* lines = jsonField(document, "items"); lines && lines->is_array())
        items.assign(lines->begin(), lines->end());
    if (items.size() > 200)
        return 0; // a long invoice is the page plan's own test; here it only slows the search
    StoreHeader store;
    store.name = readString(document, "storeName", QStringLiteral("Sree Medicals"));
    store.address = readString(document, "storeAddress");
    store.gstNumber = readString(document, "storeGst");
    store.stateCode = readString(document, "storeStateCode");
    try {
        const QByteArray pdf = invoicepdf::buildInvoicePdf(InvoiceDocument::fromJson(document, items), store, {},
                                                           readBool(document, "credit"), readBool(document, "debit"));
        FUZZ_CHECK(pdf.startsWith("%PDF-"));
    } catch (const PdfError&) {
    } catch (const JsonKindError&) {
    }
    return 0;
}
