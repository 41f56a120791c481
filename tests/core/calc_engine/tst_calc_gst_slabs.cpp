/*
 * Checks the list of GST rates: reading it from stored text, writing it back, adding a rate to it,
 * and the notifier that holds it for the program. The first tests call the plain functions; the
 * holder tests drive GstRatesNotifier, mostly over a Preferences file. A valid list read from the
 * store is sorted, rid of repeats and given 0 and 40, while a list changed at run time can lack
 * 40. init() makes a new folder before each test, so no test sees another's file.
 */
#include <QTest>

#include "providers/gst_rates_provider.h"
#include "providers/shared_preferences_provider.h"
#include "services/preferences.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <optional>

using namespace kelvora;

using Rates = std::vector<double>;
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Rates)

class CalcGstSlabs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadStored_data();
    void loadStored();
    void storedForm();
    void ratesWith_data();
    void ratesWith();
    void label_data();
    void label();

    // Qt Test calls this before each test function and again for each data row. Assigning the new
    // folder deletes the one before, with its prefs.ini.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void holderLoadsFromTheStore();
    void holderChanges_data();
    void holderChanges();
    void removedFortyComesBackAtNextStart();
    void withoutStoreKeepsListInMemory();
    void unwritableStoreKeepsTheNewList();

private:
    QString file() const { return dir_->filePath(QStringLiteral("prefs.ini")); }
    std::unique_ptr<QTemporaryDir> dir_;
};

using Change = std::function<void(GstRatesNotifier&)>;
Q_DECLARE_METATYPE(Change)

void CalcGstSlabs::loadStored_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<Rates>("rates");

    const Rates defaults{0, 5, 12, 18, 28, 40};
    QTest::newRow("nothing stored") << std::optional<QString>() << defaults;
    QTest::newRow("empty") << std::optional<QString>(QString()) << defaults;
    QTest::newRow("blanks") << std::optional<QString>(QStringLiteral("  \n ")) << defaults;
    QTest::newRow("own list") << std::optional<QString>(QStringLiteral("[0.0,3.0,5.0,40.0]")) << Rates{0, 3, 5, 40};
    // 5 occurs twice and is kept once; 0 and 40 are put in when missing, so 5, 18, 5 becomes 0, 5,
    // 18, 40.
    QTest::newRow("repeats, 0 and 40 added") << std::optional<QString>(QStringLiteral("[5, 18, 5]")) << Rates{0, 5, 18, 40};
    QTest::newRow("integers and reals, sorted") << std::optional<QString>(QStringLiteral("[12.0, 3, 40]")) << Rates{0, 3, 12, 40};
    // An empty JSON list is a valid list and gets just 0 and 40, whereas empty text gives the
    // defaults.
    QTest::newRow("empty list") << std::optional<QString>(QStringLiteral("[]")) << Rates{0, 40};
    QTest::newRow("not JSON") << std::optional<QString>(QStringLiteral("0,5,12")) << defaults;
    QTest::newRow("not a list") << std::optional<QString>(QStringLiteral("{\"a\":5}")) << defaults;
    // One element that is not a number discards the whole list; the good 5 beside it is not kept.
    QTest::newRow("text element") << std::optional<QString>(QStringLiteral("[5, \"12\"]")) << defaults;
    QTest::newRow("boolean element") << std::optional<QString>(QStringLiteral("[5, true]")) << defaults;
    QTest::newRow("null element") << std::optional<QString>(QStringLiteral("[5, null]")) << defaults;
}

void CalcGstSlabs::loadStored()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(Rates, rates);
    QCOMPARE(gstRatesFromStoredText(stored), rates);
}

void CalcGstSlabs::storedForm()
{
    QCOMPARE(gstRatesToStoredText(defaultGstRates()), QStringLiteral("[0.0,5.0,12.0,18.0,28.0,40.0]"));
    // No 40 is added on writing; that happens when the text is read.
    QCOMPARE(gstRatesToStoredText({0, 7.13, 12.5}), QStringLiteral("[0.0,7.13,12.5]"));
    // what is written reads back the same
    const Rates own{0, 0.25, 3, 7.13, 40};
    // Holds for a list that is already sorted, has no repeats and contains 0 and 40. The list
    // written above, 0, 7.13, 12.5, would come back with 40 added.
    QCOMPARE(gstRatesFromStoredText(gstRatesToStoredText(own)), own);
}

void CalcGstSlabs::ratesWith_data()
{
    QTest::addColumn<Rates>("rates");
    QTest::addColumn<double>("rate");
    QTest::addColumn<Rates>("expected");
    QTest::newRow("new rate in order") << Rates{0, 5, 12, 18} << 3.5 << Rates{0, 3.5, 5, 12, 18};
    QTest::newRow("present") << Rates{0, 5, 12, 18} << 5.0 << Rates{0, 5, 12, 18};
    QTest::newRow("negative") << Rates{0, 5, 12, 18} << -1.0 << Rates{0, 5, 12, 18};
    QTest::newRow("rounded first") << Rates{0, 5} << 7.125 << Rates{0, 5, 7.13};
    // Rounding to two decimals comes before the search for a repeat: 5.001 becomes 5.0, which is
    // already there. Searching first would add a second 5.
    QTest::newRow("rounds onto present") << Rates{0, 5} << 5.001 << Rates{0, 5};
    QTest::newRow("unsorted input") << Rates{18, 0, 5} << 28.0 << Rates{0, 5, 18, 28};
    QTest::newRow("minus zero") << Rates{5} << -0.0 << Rates{0, 5};
}

void CalcGstSlabs::ratesWith()
{
    QFETCH(Rates, rates);
    QFETCH(double, rate);
    QFETCH(Rates, expected);
    // The result is sorted, as the row with 18, 0, 5 shows, but the caller's list has to keep its
    // order.
    const Rates before = rates;
    QCOMPARE(getRatesWith(rates, rate), expected);
    QCOMPARE(rates, before);
}

void CalcGstSlabs::label_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("18") << 18.0 << "18%";
    QTest::newRow("0") << 0.0 << "0%";
    // Zeros are dropped only behind the decimal point, so 100 does not shrink to 1, while 12.10
    // becomes 12.1.
    QTest::newRow("100") << 100.0 << "100%";
    QTest::newRow("0.25") << 0.25 << "0.25%";
    QTest::newRow("2.5") << 2.5 << "2.5%";
    QTest::newRow("12.10") << 12.10 << "12.1%";
    QTest::newRow("7.125") << 7.125 << "7.13%";
    QTest::newRow("near whole") << 17.999 << "18%";
}

void CalcGstSlabs::label()
{
    QFETCH(double, rate);
    QFETCH(QString, text);
    QCOMPARE(formatGstRate(rate), text);
}

void CalcGstSlabs::holderLoadsFromTheStore()
{
    Preferences prefs(file(), nullptr);
    // Stored before the first read of the provider, since the notifier takes its list from the
    // store when it is created.
    prefs.setString(QStringLiteral("app_custom_gst_slabs_v2"), QStringLiteral("[5, 18, 5]"));
    ProviderContainer container({overrideSharedPreferences(prefs)});
    QCOMPARE(container.read(gstRatesProvider).state(), (Rates{0, 5, 18, 40}));
    // reading alone writes nothing back
    QCOMPARE(prefs.getString(QStringLiteral("app_custom_gst_slabs_v2")), std::optional<QString>(QStringLiteral("[5, 18, 5]")));
}

void CalcGstSlabs::holderChanges_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<Rates>("rates");
    QTest::addColumn<std::optional<QString>>("stored");

    const std::optional<QString> nothing;
    QTest::newRow("add rounds the rate")
        << Change([](GstRatesNotifier& n) { n.addRate(7.125); }) << Rates{0, 5, 7.13, 12, 18, 28, 40}
        << std::optional<QString>(QStringLiteral("[0.0,5.0,7.13,12.0,18.0,28.0,40.0]"));
    // The list stays the same but is still written: the key was absent before and holds the full
    // text afterwards.
    QTest::newRow("add present rate")
        << Change([](GstRatesNotifier& n) { n.addRate(18); }) << Rates{0, 5, 12, 18, 28, 40}
        << std::optional<QString>(QStringLiteral("[0.0,5.0,12.0,18.0,28.0,40.0]"));
    QTest::newRow("add bounds")
        << Change([](GstRatesNotifier& n) { n.addRate(100); n.addRate(-0.0); }) << Rates{0, 5, 12, 18, 28, 40, 100}
        << std::optional<QString>(QStringLiteral("[0.0,5.0,12.0,18.0,28.0,40.0,100.0]"));
    // NaN compares false with every bound, so the range check has to be one that turns it away.
    // Rates that are ignored also leave the store untouched, which the absent text shows.
    QTest::newRow("add out of range ignored")
        << Change([](GstRatesNotifier& n) { n.addRate(101); n.addRate(-1); n.addRate(std::nan("")); })
        << Rates{0, 5, 12, 18, 28, 40} << nothing;
    QTest::newRow("remove 0 ignored")
        << Change([](GstRatesNotifier& n) { n.removeRate(0); n.removeRate(-0.0); }) << Rates{0, 5, 12, 18, 28, 40} << nothing;
    // 40 can be removed, unlike 0, and removing 3, which is not in the list, changes nothing.
    QTest::newRow("remove")
        << Change([](GstRatesNotifier& n) { n.removeRate(12); n.removeRate(40); n.removeRate(3); })
        << Rates{0, 5, 18, 28}
        << std::optional<QString>(QStringLiteral("[0.0,5.0,18.0,28.0]"));
    QTest::newRow("reset")
        << Change([](GstRatesNotifier& n) { n.addRate(3); n.removeRate(18); n.resetToDefaults(); })
        << Rates{0, 5, 12, 18, 28, 40}
        << std::optional<QString>(QStringLiteral("[0.0,5.0,12.0,18.0,28.0,40.0]"));
}

void CalcGstSlabs::holderChanges()
{
    QFETCH(Change, change);
    QFETCH(Rates, rates);
    QFETCH(std::optional<QString>, stored);

    Preferences prefs(file(), nullptr);
    ProviderContainer container({overrideSharedPreferences(prefs)});
    auto& holder = container.read(gstRatesProvider);
    change(holder);
    QCOMPARE(holder.state(), rates);
    // written through to the file: a fresh handle on it sees the same text
    QCOMPARE(Preferences(file(), nullptr).getString(QStringLiteral("app_custom_gst_slabs_v2")), stored);
}

void CalcGstSlabs::removedFortyComesBackAtNextStart()
{
    Preferences prefs(file(), nullptr);
    {
        GstRatesNotifier first(&prefs);
        first.removeRate(40);
        QCOMPARE(first.state(), (Rates{0, 5, 12, 18, 28}));
    }
    // The text now stored lacks 40, and reading it puts 40 back, so the removal lasts only as long
    // as the notifier that made it.
    GstRatesNotifier next(&prefs);
    QCOMPARE(next.state(), (Rates{0, 5, 12, 18, 28, 40}));
}

void CalcGstSlabs::withoutStoreKeepsListInMemory()
{
    // no store opened: the provider still works, on the defaults
    ProviderContainer container;
    auto& holder = container.read(gstRatesProvider);
    QCOMPARE(holder.state(), defaultGstRates());
    QSignalSpy spy(&holder, &StateNotifierBase::changed);
    holder.addRate(3);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(holder.state(), (Rates{0, 3, 5, 12, 18, 28, 40}));
}

void CalcGstSlabs::unwritableStoreKeepsTheNewList()
{
    // the preferences "folder" is a plain file, so nothing can be written below it
    const QString blocker = dir_->filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    Preferences prefs(blocker + QStringLiteral("/prefs.ini"), nullptr);
    // Has to be announced before addRate() triggers the warning. Qt Test also fails the test if no
    // such message arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not write")));
    GstRatesNotifier holder(&prefs);
    holder.addRate(3);
    QCOMPARE(holder.state(), (Rates{0, 3, 5, 12, 18, 28, 40}));
}

QTEST_GUILESS_MAIN(CalcGstSlabs)
#include "tst_calc_gst_slabs.moc"
