// Any real or whole number as the documents write it: the texts read back to the value they stand for,
// and every amount has its words.

#include "fuzz_check.h"

#include "core/amount_in_words.h"
#include "core/calc_engine/helpers.h"
#include "core/json_readers.h"
#include "core/number_text.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace kelvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < sizeof(double) + sizeof(qint64))
        return 0;
    double x = 0;
    qint64 n = 0;
    std::memcpy(&x, data, sizeof x);
    std::memcpy(&n, data + sizeof x, sizeof n);

    const QString real = formatReal(x);
    if (std::isfinite(x)) {
        // The shortest round-trip form reads back to the very same value.
        const auto back = realFromText(ss(real));
        FUZZ_CHECK(back && (*back == x || (x != 0 && std::fabs(x) < 1e-300)));
        const double rounded = roundTo2(x);
        FUZZ_CHECK(std::isfinite(rounded));
        if (std::fabs(x) < 1e15) {
            FUZZ_CHECK(std::fabs(rounded - x) <= 0.005 + 1e-9 * std::fabs(x));
            const QString money = formatMoney2(x);
            const int dot = money.indexOf(u'.');
            FUZZ_CHECK(dot > 0 && money.size() - dot == 3);
            FUZZ_CHECK(qs(toFixed2(x)) == money);
        }
        (void)formatQuantity(x);
    } else {
        FUZZ_CHECK(real == u"NaN" || real == u"Infinity" || real == u"-Infinity");
    }

    for (const auto style : {AmountWordsStyle::Document, AmountWordsStyle::DotMatrix}) {
        const QString words = amountInWords(n, style);
        FUZZ_CHECK(!words.isEmpty());
        FUZZ_CHECK((n < 0) == words.startsWith(QLatin1String("Minus ")));
        FUZZ_CHECK(!words.contains(QLatin1String("  ")) && !words.endsWith(u' '));
        if (style == AmountWordsStyle::DotMatrix)
            FUZZ_CHECK(!words.contains(QLatin1String(" and ")));
    }
    return 0;
}
