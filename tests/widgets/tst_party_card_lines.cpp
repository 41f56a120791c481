// The contact lines of the customer and supplier cards, as the cards paint them: a detail the party does
// not have leaves no bare icon and no gap; the next one takes its place.

#include "features/customers/widgets/customer_cards.h"
#include "features/suppliers/widgets/supplier_cards.h"
#include "support/shown.h"
#include "support/widget_fit.h"

#include <QTest>

using namespace kelvora;
using json = nlohmann::ordered_json;

namespace {

// The texts a card paints between its first and its last line of interest, one entry per line (top
// down), each line's texts in the order painted; `firstAt` is where the first text of the first line
// starts.
struct Lines {
    QStringList lines;
    QPointF firstAt;
};

// Groups the kept runs into rows by height, then sorts the rows. Both bounds are exclusive: with
// `above` at 20 and `below` at 80, only runs between the two stay, so neither bounding text is in
// the result. A text in `skipped` is dropped only on an exact match.
Lines linesBetween(const std::vector<testing::PaintedText>& runs, const QString& above, const QString& below,
                   const QStringList& skipped)
{
    // A bound whose text is not painted stays open: -1 keeps everything from 0 down, 1e9 sets no
    // lower end.
    qreal top = -1, bottom = 1e9;
    for (const testing::PaintedText& run : runs) {
        if (run.text == above)
            top = run.start.y();
        if (run.text == below)
            bottom = std::min(bottom, run.start.y());
    }
    Lines found;
    std::vector<std::pair<qreal, QStringList>> rows;
    for (const testing::PaintedText& run : runs) {
        if (run.start.y() <= top || run.start.y() >= bottom || skipped.contains(run.text) || run.text.isEmpty())
            continue;
        // Texts of one line may start at slightly different heights: 60 and 61.5 share a row, 60
        // and 62 do not. The row keeps the height of its first text.
        auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return qAbs(r.first - run.start.y()) < 2; });
        if (row == rows.end()) {
            // Set before the sort, so this is the first kept run in painting order.
            if (rows.empty())
                found.firstAt = run.start;
            rows.push_back({run.start.y(), {}});
            // push_back can move the vector's storage, so the iterator is taken again.
            row = rows.end() - 1;
        }
        row->second << run.text;
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [y, texts] : rows)
        found.lines << texts.join(QStringLiteral(" | "));
    return found;
}

// Shows a list holding just this item and records what its viewport paints. If the view cannot be
// shown the result is empty, and the tests then fail at their reference card, which must have a
// line. The model is declared before the view, so it outlives the view that was given its address.
template <class Item, class Delegate>
std::vector<testing::PaintedText> paintCard(const Item& item, const QString& objectName)
{
    PartyItemModel<Item> model;
    model.show({item}, false, {}, false);
    PartyListView view(&model, new Delegate(&model), objectName, true);
    view.resize(760, Delegate::rowHeight + 20);
    if (!testing::showActive(view))
        return {};
    return testing::paintedTexts(view.viewport());
}

Lines customerLines(const json& fields)
{
    json customer = {{"id", "c-1"}, {"name", "Farah Khan"}, {"totalInvoices", 2}, {"createdAt", "2026-01-05T10:00:00Z"}};
    // Adds or replaces keys. The base has no phoneNumber, so a row can test an absent key as well
    // as an empty value.
    customer.update(fields);
    const auto runs = paintCard<Customer, CustomerCardDelegate>(Customer::fromJson(customer), QStringLiteral("customerCards"));
    // Between the name and the bottom of the card, leaving out the avatar's initials and the right
    // column's figures.
    QStringList figures{QStringLiteral("FK")};
    // Figures are found by their wording but skipped by their whole text. A test value that starts
    // with "₹" or "Since ", or contains "invoice", would be skipped too and go missing from the
    // lines.
    for (const testing::PaintedText& run : runs)
        if (run.text.startsWith(QStringLiteral("₹")) || run.text.contains(QStringLiteral("invoice")) ||
            run.text.startsWith(QStringLiteral("Since ")))
            figures << run.text;
    return linesBetween(runs, QStringLiteral("Farah Khan"), QString(), figures);
}

Lines supplierLines(const json& fields)
{
    json supplier = {{"id", "s-1"}, {"name", "Shree Distributors"}};
    supplier.update(fields);
    const auto runs = paintCard<SupplierResponse, SupplierCardDelegate>(SupplierResponse::fromJson(supplier),
                                                                        QStringLiteral("supplierCards"));
    // The "Purchased" label closes the range, so what is painted at its height or lower needs no
    // skipping.
    return linesBetween(runs, QStringLiteral("Shree Distributors"), QStringLiteral("Purchased"), {QStringLiteral("S")});
}

} // namespace

class TestPartyCardLines : public QObject {
    Q_OBJECT
private slots:
    void customerDetails_data()
    {
        QTest::addColumn<QString>("fields"); // of the customer, as the server sends them
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("phone and email") << R"({"phoneNumber": "9876543210", "email": "farah@example.in"})"
                                         << QStringList{"9876543210 | farah@example.in"};
        QTest::newRow("email, no phone") << R"({"phoneNumber": "", "email": "farah@example.in"})"
                                         << QStringList{"farah@example.in"};
        QTest::newRow("no phone sent") << R"({"email": "farah@example.in", "businessName": "Khan Clinic"})"
                                       << QStringList{"farah@example.in", "Khan Clinic"};
        QTest::newRow("neither: the business under the name")
            << R"({"phoneNumber": "", "businessName": "Khan Clinic"})" << QStringList{"Khan Clinic"};
        QTest::newRow("nothing at all") << R"({"phoneNumber": ""})" << QStringList{};
    }
    // The reference card is painted again for each row, so the position to match is measured in
    // the same run and no coordinates are written into the test.
    void customerDetails()
    {
        QFETCH(QString, fields);
        QFETCH(QStringList, lines);
        const Lines full = customerLines(json{{"phoneNumber", "9876543210"}, {"email", "farah@example.in"}});
        QCOMPARE(full.lines, QStringList{"9876543210 | farah@example.in"});
        const Lines shown = customerLines(json::parse(fields.toStdString()));
        QCOMPARE(shown.lines, lines);
        // What comes first stands where a phone number stands: no icon and no gap before it.
        if (!lines.isEmpty())
            QCOMPARE(shown.firstAt, full.firstAt);
    }

    void supplierDetails_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("all three") << R"({"phone": "9822011223", "email": "orders@shree.in", "gstNumber": "27AAACS1234F1Z5"})"
                                   << QStringList{"9822011223 | orders@shree.in | 27AAACS1234F1Z5"};
        QTest::newRow("no phone") << R"({"phone": "", "email": "orders@shree.in", "gstNumber": "27AAACS1234F1Z5"})"
                                  << QStringList{"orders@shree.in | 27AAACS1234F1Z5"};
        QTest::newRow("GST number alone") << R"({"gstNumber": "27AAACS1234F1Z5"})" << QStringList{"27AAACS1234F1Z5"};
        QTest::newRow("none") << R"({"phone": ""})" << QStringList{};
    }
    void supplierDetails()
    {
        QFETCH(QString, fields);
        QFETCH(QStringList, lines);
        // A phone alone is enough here, as only the start of the first detail is compared: in "no
        // phone" the email must start exactly where this number does.
        const Lines full = supplierLines(json{{"phone", "9822011223"}});
        QCOMPARE(full.lines, QStringList{"9822011223"});
        const Lines shown = supplierLines(json::parse(fields.toStdString()));
        QCOMPARE(shown.lines, lines);
        // With no lines, firstAt is still the default (0, 0) and says nothing about position.
        if (!lines.isEmpty())
            QCOMPARE(shown.firstAt, full.firstAt);
    }
};

QTEST_MAIN(TestPartyCardLines)
#include "tst_party_card_lines.moc"
