/*
 * Fetches the revenue of the chosen period and lays it out as two sections: the total with the
 * amounts by category, and the amounts by day. The base class drives it: load() calls fetch() with
 * the period's two ends and later hands the reply to build(), which makes a new widget tree from
 * it. The layout follows the width, with the two tables switching between free and fixed heights.
 */
#include "features/hms/screens/reports/revenue_report_screen.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/hms/models/hms_report_reader.h"
#include "features/hms/screens/reports/report_parts.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/widgets/side_by_side.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

using namespace hms::report;

RevenueReportScreen::RevenueReportScreen(ProviderContainer& scope, QWidget* parent)
    : RangeReportScreen(scope, QStringLiteral("revenueReport"), QStringLiteral("Revenue Report"), parent)
{
    // Called here and not in a base constructor, because load() runs at once up to its first wait
    // and calls the virtual fetch(), which is reachable only when this class is under
    // construction.
    load();
}

QCoro::Task<Result<json>> RevenueReportScreen::fetch(HmsService& service)
{
    return service.getRevenueReport(fromText(), toText());
}

QWidget* RevenueReportScreen::build(const json& reply)
{
    // Made without a parent; it is returned to load(), which passes it to the body.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* sections = new SideBySide(750, 16, scroll);
    sections->setObjectName(QStringLiteral("revenueSections"));

    auto* left = new QWidget(sections);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(12);
    QFrame* totalBox = hmsCard(left, QStringLiteral("revenueTotalCard"));
    auto* totalColumn = new QVBoxLayout(totalBox);
    totalColumn->setContentsMargins(16, 12, 16, 12);
    auto* totalLabel = new QLabel(QStringLiteral("Total Revenue"), totalBox);
    AppTypography::body().applyTo(totalLabel);
    auto* total = new QLabel(amountText(reply, "totalRevenue"), totalBox);
    total->setObjectName(QStringLiteral("revenueTotal"));
    AppTypography::h1().withColor(AppColors::primary).applyTo(total);
    totalColumn->addWidget(totalLabel);
    totalColumn->addWidget(total);
    leftColumn->addWidget(totalBox);
    leftColumn->addWidget(heading(QStringLiteral("By Category"), left));
    std::vector<TableRow> categories;
    for (const json& c : list(reply, "byCategory")) {
        TableCell amount = TableCell::strong(amountText(c, "amount"));
        amount.alignRight = true;
        categories.push_back({TableCell::plain(text(c, "category", QStringLiteral("Unknown"))), amount});
    }
    // The closing false hides the header row, so the two header texts are not shown for this
    // table.
    QFrame* categoryBox = tableCard({QStringLiteral("Category"), QStringLiteral("Amount")}, std::move(categories),
                                    QStringLiteral("revenueCategories"), left, false);
    leftColumn->addWidget(categoryBox, 1);
    sections->add(left, 1);

    auto* right = new QWidget(sections);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->addWidget(heading(QStringLiteral("Daily Revenue"), right));
    std::vector<TableRow> days;
    for (const json& d : list(reply, "daily")) {
        TableCell amount = TableCell::plain(amountText(d, "amount"));
        amount.bold = true;
        days.push_back({TableCell::plain(text(d, "date", QString())), amount});
    }
    QFrame* dailyBox = tableCard({QStringLiteral("Date"), QStringLiteral("Amount")}, std::move(days),
                                 QStringLiteral("revenueDaily"), right);
    rightColumn->addWidget(dailyBox, 1);
    sections->add(right, 2);

    // Narrow, the column scrolls as a whole with the two lists in boxes of their own height.
    const auto follow = [categoryBox, dailyBox](bool wide) {
        // setFixedHeight sets minimum and maximum together. Going wide, QWIDGETSIZE_MAX lifts the
        // maximum but also raises the minimum to that size, so the minimum must go back to 0 or
        // the box would demand millions of pixels.
        categoryBox->setFixedHeight(wide ? QWIDGETSIZE_MAX : 200);
        if (wide)
            categoryBox->setMinimumHeight(0);
        dailyBox->setFixedHeight(wide ? QWIDGETSIZE_MAX : 300);
        if (wide)
            dailyBox->setMinimumHeight(0);
    };
    // The signal reports later changes, so the present shape is applied once by hand.
    follow(sections->isWide());
    connect(sections, &SideBySide::wideChanged, sections, follow);
    scroll->setWidget(sections);
    return scroll;
}

} // namespace kelvora
