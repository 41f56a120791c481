/*
 * Fetches two ageing reports, one after the other, and shows each as a column of clickable cards
 * behind its own tab. The constructor builds two scroll areas without a page, in the order of the
 * tabs, and starts load(). Pages are built only once both replies are in, so a failure of the
 * second request leaves the first report unshown as well. Retry runs the same load again, and each
 * new page replaces the one its scroll area held.
 */
#include "features/accounting/screens/aging_analysis_screen.h"

#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/accounting/services/accounting_service_provider.h"
#include "features/accounting/widgets/books_card.h"
#include "widgets/load_state_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kelvora {

AgingBucketCard::AgingBucketCard(const AgingReport::Kind& kind, const AgingBucket& bucket, QWidget* parent)
    : PressableCard(QStringLiteral("agingBucket_%1").arg(QLatin1String(kind.key)), parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(kind.label, AppTypography::semiBold().withSize(15).withColor(kind.colour), this));
    m_count = styledLabel(QStringLiteral("Count: %1").arg(bucket.count), AppTypography::caption(), this);
    texts->addWidget(m_count);
    row->addLayout(texts, 1);
    m_total = styledLabel(formatRupeesWhole(bucket.total), AppTypography::bold().withSize(16), this);
    row->addWidget(m_total, 0, Qt::AlignVCenter);
    column->addLayout(row);
    m_entries = styledLabel(QStringLiteral("Entries..."), AppTypography::body(), this);
    // Hidden explicitly, which is the state isExpanded() reads. A hidden widget takes no room in
    // the layout, so a closed card is only as tall as its upper row.
    m_entries->hide();
    column->addWidget(m_entries);
    // A press on a closed card finds isExpanded() false and shows the line; the next press finds
    // it true and hides it again.
    connect(this, &PressableCard::pressed, this, [this] { m_entries->setVisible(!isExpanded()); });
}

bool AgingBucketCard::isExpanded() const
{
    // isHidden() tells whether the line itself was hidden. isVisible() would also be false for an
    // open card whose tab is behind the other one.
    return !m_entries->isHidden();
}

QString AgingBucketCard::totalText() const
{
    return m_total->text();
}

QString AgingBucketCard::countText() const
{
    return m_count->text();
}

AgingAnalysisScreen::AgingAnalysisScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("agingAnalysisScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("agingTabs"));
    m_tabs->addTab(QStringLiteral("Receivable"));
    m_tabs->addTab(QStringLiteral("Payable"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar { background: white; }"
                                         " QTabBar::tab { padding: 12px 24px; color: %1; border: none;"
                                         " border-bottom: 2px solid transparent; background: white; }"
                                         " QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; font-weight: 600; }")
                              .arg(AppColors::textGrey.name(), AppColors::primary.name()));
    column->addWidget(m_tabs);

    m_body = new LoadStateStack(QStringLiteral("aging"), this);
    m_pages = new QStackedWidget(m_body);
    for (int tab = 0; tab < 2; ++tab) {
        auto* scroll = new QScrollArea(m_pages);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        m_pages->addWidget(scroll);
    }
    m_body->setContent(m_pages);
    m_body->setRetry([this] { load(); });
    column->addWidget(m_body, 1);
    // The tab's index is used directly as the page's index, so tabs and scroll areas have to be
    // added in the same order.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    load();
}

QList<AgingBucketCard*> AgingAnalysisScreen::cards(int tab) const
{
    // The scroll area has no widget until a load has succeeded, and an index other than 0 or 1
    // gives a null page; both cases return an empty list.
    auto* scroll = qobject_cast<QScrollArea*>(m_pages->widget(tab));
    return scroll && scroll->widget() ? scroll->widget()->findChildren<AgingBucketCard*>() : QList<AgingBucketCard*>{};
}

void AgingAnalysisScreen::show(int tab, const AgingReport& report)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);
    // Bucket i takes its label and colour from entry i of bucketKinds(), so the report's buckets
    // have to come in the order of that table.
    for (size_t i = 0; i < report.buckets.size(); ++i)
        column->addWidget(new AgingBucketCard(AgingReport::bucketKinds()[i], report.buckets[i], page));
    column->addStretch();
    // setWidget() takes ownership of the page and deletes the one set before, so pointers got from
    // cards() are not valid after a reload.
    qobject_cast<QScrollArea*>(m_pages->widget(tab))->setWidget(page);
}

QCoro::Task<void> AgingAnalysisScreen::load()
{
    // The screen can be closed while a reply is awaited, so self is tested after each co_await
    // before a member is used again.
    const Guarded<AgingAnalysisScreen> self(this);
    m_body->showLoading();
    const Result<AgingReport> receivable = co_await m_container.read(accountingServiceProvider).getAgingReceivable();
    if (!self)
        co_return;
    if (receivable.isFailure()) {
        m_body->showError(receivable.failure().message);
        co_return;
    }
    const Result<AgingReport> payable = co_await m_container.read(accountingServiceProvider).getAgingPayable();
    if (!self)
        co_return;
    if (payable.isFailure()) {
        m_body->showError(payable.failure().message);
        co_return;
    }
    show(0, receivable.data());
    show(1, payable.data());
    m_body->showContent();
}

} // namespace kelvora
