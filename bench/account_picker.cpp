// The account picker over a chart of 5,000 accounts: what one keystroke costs from the key press to the
// panel repainted with the new matches, on the UI thread.
//
// - keystroke_5000: the picker's field has the focus and its panel is open; each keystroke of a typed
//   sequence (letters, digits, a blank, backspaces) is sent to the field as a key press, and the panel
//   is repainted at once. Goal: under 16 ms per keystroke.
// - bare_filter_5000: the bare reference: lower-casing the typed text and testing it against 5,000
//   ready lower-cased texts.
//
// Counters are in milliseconds.

#include "core/container/provider_container.h"
#include "features/accounting/widgets/account_autocomplete.h"
#include "support/bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

#include <algorithm>

using namespace kelvora;

namespace {

constexpr int kAccounts = 5000;

const char* kNames[] = {"Cash", "Bank", "Rent", "Salaries", "Sales", "Purchases", "GST Payable", "Electricity",
                        "Sundry Debtors", "Sundry Creditors", "Inventory", "Owner's Capital"};
const char* kTypes[] = {"Asset", "Liability", "Equity", "Income", "Expense"};
const char* kGroups[] = {"current-assets", "current-liabilities", "capital", "revenue", "operating-expenses"};

std::vector<AccountDto> chart()
{
    std::vector<AccountDto> out;
    for (int i = 0; i < kAccounts; ++i)
        out.push_back({QStringLiteral("acc-%1").arg(i), kGroups[i % 5], std::nullopt, QString::number(10000 + i),
                       QStringLiteral("%1 %2").arg(QLatin1String(kNames[i % 12])).arg(i / 12), kTypes[i % 5], false,
                       0, "Dr", true, std::nullopt});
    return out;
}

// The keys typed: "cash 1", two backspaces, "12", then all removed again.
std::vector<std::pair<int, QString>> keystrokes()
{
    std::vector<std::pair<int, QString>> keys;
    for (QChar c : QStringLiteral("cash 1"))
        keys.emplace_back(c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(c.toUpper().unicode()), QString(c));
    keys.emplace_back(Qt::Key_Backspace, QString());
    keys.emplace_back(Qt::Key_Backspace, QString());
    keys.emplace_back(Qt::Key_1, QStringLiteral("1"));
    keys.emplace_back(Qt::Key_2, QStringLiteral("2"));
    for (int i = 0; i < 6; ++i)
        keys.emplace_back(Qt::Key_Backspace, QString());
    return keys;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void keystroke_5000(benchmark::State& state)
{
    ProviderContainer container;
    QWidget window;
    window.resize(900, 700);
    auto* picker = new AccountAutocomplete(container, chart(), std::nullopt, &window);
    picker->setGeometry(20, 20, 600, 30);
    window.show();
    window.activateWindow();
    picker->field()->setFocus();
    QApplication::processEvents();
    const auto keys = keystrokes();
    std::vector<double> ms;
    for (auto _ : state) {
        for (const auto& [key, text] : keys) {
            QElapsedTimer timer;
            timer.start();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(picker->field(), &press);
            if (picker->panel())
                picker->panel()->repaint();
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    state.counters["matches_at_end"] = picker->matches().matchCount();
}

void bare_filter_5000(benchmark::State& state)
{
    std::vector<QString> haystacks;
    for (const AccountDto& a : chart())
        haystacks.push_back((a.code + QLatin1Char(' ') + a.name + QLatin1Char(' ') + a.accountGroupId).toLower());
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QString needle = QStringLiteral("CASH 1").toLower();
        int found = 0;
        for (const QString& h : haystacks)
            found += h.contains(needle) ? 1 : 0;
        benchmark::DoNotOptimize(found);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

} // namespace

BENCHMARK(keystroke_5000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(bare_filter_5000)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
