/*
 * Builds a scrolling page for choosing a month and year, previewing the GSTR-1 figures and
 * downloading them as JSON. The tab keeps its own month and year, which drive the banner and the
 * download, and passes a newly picked period on to the GstComplianceNotifier, which loads the
 * preview. State comes back through the follower into show(), which switches the progress mark,
 * the error box and the results. The result cards are rebuilt when the preview's key changes:
 * their counts come from the preview, while the tables hold fixed text.
 */
#include "features/gst_compliance/screens/gstr1_tab.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "features/gst_compliance/logic/gst_compliance_rules.h"
#include "features/gst_compliance/providers/gst_compliance_provider.h"
#include "features/gst_compliance/screens/gst_json_download.h"
#include "features/gst_compliance/screens/gst_parts.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

using gst::plainLabel;

namespace {

// Maps the tone chosen by the filing rules to a theme colour, so that the rules need not know
// about colours. A value outside the three cases falls through to slate grey.
QColor toneColour(gst::Tone tone)
{
    switch (tone) {
    case gst::Tone::Red: return AppColors::error;
    case gst::Tone::Amber: return AppColors::warning;
    case gst::Tone::Green: return AppColors::success;
    }
    return AppColors::slate500;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent, bool primary)
{
    auto* b = new QPushButton(literalText(text), parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    // A style sheet rule without a state also applies to a disabled button, so each variant
    // appends its own disabled rules. Without them a disabled button would look just like an
    // enabled one.
    b->setStyleSheet(primary ? QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none;"
                                              " border-radius: 8px; padding: 8px 18px; font-weight: 600; }")
                                   + AppTheme::disabledButtonRules()
                             : QStringLiteral("QPushButton { background: white; color: " CSS_TEXT_SECONDARY "; border: 1px solid " CSS_GREY_300 ";"
                                              " border-radius: 8px; padding: 8px 18px; font-weight: 600; }")
                                   + AppTheme::disabledUnfilledButtonRules());
    return b;
}

} // namespace

Gstr1Tab::Gstr1Tab(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("gstr1Tab"));
    // The date is read once so that month and year belong to the same day. Both members have no
    // default value and must be set before the pickers and the banner use them.
    const QDate today = Clock::today();
    m_month = today.month();
    m_year = today.year();

    QWidget* page = nullptr;
    auto* column = gst::scrollingColumn(this, QStringLiteral("gstr1Page"), &page);

    m_banner = new gst::StatusBanner(QStringLiteral("gstr1Banner"), page);
    column->addWidget(m_banner);

    QVBoxLayout* periodBody = nullptr;
    column->addWidget(gst::card(page, QStringLiteral("gstr1PeriodCard"), QStringLiteral("calendar"),
                                QStringLiteral("Select Filing Period"), &periodBody));
    auto* pickers = new QHBoxLayout();
    pickers->setSpacing(12);
    // Stacks a caption over a picker and appends the pair to the row, so the order of the calls is
    // the order from left to right.
    const auto captioned = [&](const QString& caption, QComboBox* box) {
        auto* holder = new QVBoxLayout();
        holder->setSpacing(4);
        holder->addWidget(plainLabel(caption, page, QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";")));
        holder->addWidget(box);
        pickers->addLayout(holder);
    };
    m_monthPicker = new QComboBox(page);
    m_monthPicker->setObjectName(QStringLiteral("gstr1Month"));
    // Each item carries its month number as data, which pickPeriod() reads back, so the shown
    // names can change freely. Items are in month order, so the index is the month less one: March
    // (3) is at index 2.
    for (int m = 1; m <= 12; ++m)
        m_monthPicker->addItem(gst::monthName(m), m);
    m_monthPicker->setCurrentIndex(m_month - 1);
    m_yearPicker = new QComboBox(page);
    m_yearPicker->setObjectName(QStringLiteral("gstr1Year"));
    // Offers five years, newest first: in 2030 these would be 2030 down to 2026. The first item
    // added to an empty combo box becomes the current one, so the picker starts on m_year without
    // being set.
    for (int y = today.year(); y > today.year() - 5; --y)
        m_yearPicker->addItem(QString::number(y), y);
    const QString comboStyle = QStringLiteral("QComboBox { background: white; border: 1px solid " CSS_GREY_300 "; border-radius: 8px;"
                                              " padding: 6px 10px; min-width: 140px; }")
                               + kComboArrowRules;
    m_monthPicker->setStyleSheet(comboStyle);
    m_yearPicker->setStyleSheet(comboStyle);
    captioned(QStringLiteral("Month"), m_monthPicker);
    captioned(QStringLiteral("Year"), m_yearPicker);
    m_preview = button(QStringLiteral("Preview"), QStringLiteral("gstr1Preview"), page, true);
    m_preview->setIcon(shellIcon(QStringLiteral("eye"), Qt::white, 16));
    // Aligned to the bottom so that the button lines up with the boxes and not with the captions
    // above them.
    pickers->addWidget(m_preview, 0, Qt::AlignBottom);
    pickers->addStretch(1);
    periodBody->addLayout(pickers);
    // The activated signal comes from a choice by the user and not from setCurrentIndex(). That
    // matters because pickPeriod() uses m_follower, which stays null until the end of this
    // constructor.
    connect(m_monthPicker, &QComboBox::activated, this, &Gstr1Tab::pickPeriod);
    connect(m_yearPicker, &QComboBox::activated, this, &Gstr1Tab::pickPeriod);
    connect(m_preview, &QPushButton::clicked, this, [this] {
        // The cast relies on the follower being attached to gstComplianceProvider below. The call
        // passes no period: the notifier works with its own, which pickPeriod() updates. Without a
        // holder the click does nothing.
        if (auto* h = static_cast<GstComplianceNotifier*>(m_follower->holder()))
            h->loadGstr1Preview();
    });

    m_busy = new BusyMark(page, 24);
    column->addWidget(m_busy, 0, Qt::AlignHCenter);

    m_errorBox = new QFrame(page);
    m_errorBox->setObjectName(QStringLiteral("gstr1ErrorBox"));
    // The selector names this one frame because QLabel is itself a QFrame: a plain QFrame rule
    // would also draw the border around the icon and the message. It must match the object name
    // set above.
    m_errorBox->setStyleSheet(QStringLiteral("QFrame#gstr1ErrorBox { background: " CSS_RED_50 "; border: 1px solid " CSS_RED_300 ";"
                                             " border-radius: 10px; }"));
    auto* errorRow = new QHBoxLayout(m_errorBox);
    auto* errorIcon = new QLabel(m_errorBox);
    errorIcon->setPixmap(shellIconPixmap(QStringLiteral("error"), AppColors::error, 20));
    m_error = plainLabel(QString(), m_errorBox, QStringLiteral("color: " CSS_RED_700 "; font-size: 13px;"));
    m_error->setObjectName(QStringLiteral("gstr1Error"));
    m_error->setWordWrap(true);
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    errorRow->addWidget(m_error, 1);
    column->addWidget(m_errorBox);

    // The result cards have a container of their own, so show() can hide them together and clear
    // their column without touching the banner, the pickers or the error box.
    m_results = new QWidget(page);
    m_resultsColumn = new QVBoxLayout(m_results);
    m_resultsColumn->setContentsMargins(0, 0, 0, 0);
    m_resultsColumn->setSpacing(14);
    column->addWidget(m_results);
    column->addStretch(1);

    // The banner depends on the tab's month and year alone, so it can be filled before any state
    // arrives. Following comes last because its callback, show(), uses the widgets made above.
    showBanner();
    m_follower = HolderFollower::follow(
        container, gstComplianceProvider, [this](const GstComplianceState& s) { show(s); }, this);
}

void Gstr1Tab::showBanner()
{
    // The filing rules work out tone and texts from the chosen period and the present moment. This
    // runs on construction and after a pick, so a banner left on screen does not change as time
    // passes.
    const gst::FilingBanner b = gst::filingBanner(m_month, m_year, Clock::now());
    m_banner->setStatus(b.tone == gst::Tone::Red ? QStringLiteral("warning") : QStringLiteral("calendar"), b.title,
                        b.line, b.badge, toneColour(b.tone));
    // The badge reads "Pending" in amber whatever the banner's tone.
    if (b.tone == gst::Tone::Green)
        m_banner->badgeLabel()->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px;"
                                                             " padding: 3px 12px; font-size: 12px; font-weight: 700;")
                                                  .arg(AppColors::warning.name()));
}

void Gstr1Tab::pickPeriod()
{
    // Either picker ends up here, so both values are read again whichever one changed. The banner
    // is refreshed first and does not wait for the holder; if there is none, the tab still keeps
    // the new period.
    m_month = m_monthPicker->currentData().toInt();
    m_year = m_yearPicker->currentData().toInt();
    showBanner();
    if (auto* h = static_cast<GstComplianceNotifier*>(m_follower->holder()))
        h->setPeriod(m_month, m_year);
}

void Gstr1Tab::show(const GstComplianceState& s)
{
    // Progress, error and results are switched independently, so an error or a running load can be
    // shown together with an earlier preview. Disabling the button during a load prevents a second
    // request from it.
    m_preview->setEnabled(!s.isLoading);
    m_busy->setVisible(s.isLoading);
    m_errorBox->setVisible(s.errorMessage.has_value());
    // With no error the text is emptied as well, so the hidden box keeps no old message.
    m_error->setText(s.errorMessage.value_or(QString()));
    // Without a preview the cards are hidden but not destroyed. If the same preview comes back,
    // the key below still matches and they are simply shown again.
    if (!s.gstr1Preview) {
        m_results->hide();
        return;
    }
    m_results->show();
    const Gstr1PreviewResponse& p = *s.gstr1Preview;
    // Joins the values the cards display: 3 B2B invoices, 5 B2C invoices and 8 HSN lines give the
    // period followed by "|3|5|8". A state change that leaves these alone, such as the loading
    // flag, then causes no rebuild. A further preview value shown in the cards must be added here,
    // or its changes would not appear.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(p.period).arg(p.b2bInvoiceCount).arg(p.b2cInvoiceCount).arg(p.hsnLineCount);
    if (m_hasResults && key == m_shownPeriod)
        return;
    m_hasResults = true;
    m_shownPeriod = key;
    // takeAt() hands over the layout item, which is deleted here, but not its widget, which needs
    // its own deletion. Each entry of this column is a card, so no nested layout has to be
    // emptied. deleteLater() lets a widget whose signal is still being handled live until control
    // returns to the event loop.
    while (QLayoutItem* item = m_resultsColumn->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    using gst::Column;
    QWidget* host = m_results;
    QVBoxLayout* body = nullptr;
    // Each call to card() points body at the new card's column, so a card's content must be added
    // before the next card is made.
    m_resultsColumn->addWidget(gst::card(host, QStringLiteral("gstr1Summary"), QStringLiteral("analytics"),
                                         QStringLiteral("GSTR-1 Summary — ") + p.period, &body));
    auto* counters = new QHBoxLayout();
    counters->setSpacing(12);
    counters->addWidget(gst::counter(host, QStringLiteral("gstr1B2b"), {}, QString::number(p.b2bInvoiceCount),
                                     QStringLiteral("B2B Invoices"), AppColors::indigo500));
    counters->addWidget(gst::counter(host, QStringLiteral("gstr1B2c"), {}, QString::number(p.b2cInvoiceCount),
                                     QStringLiteral("B2C Invoices"), AppColors::success));
    counters->addWidget(gst::counter(host, QStringLiteral("gstr1Hsn"), {}, QString::number(p.hsnLineCount),
                                     QStringLiteral("HSN Lines"), AppColors::cyan500));
    body->addLayout(counters);

    const QString zero = QStringLiteral("₹0.00");
    // Gives a row of six texts, the type and five amounts, to match the six columns below. A
    // column added there needs another amount here.
    const auto taxRow = [&](const QString& type) { return QStringList{type, zero, zero, zero, zero, zero}; };
    m_resultsColumn->addWidget(gst::card(host, QStringLiteral("gstr1Tax"), QStringLiteral("receipt"),
                                         QStringLiteral("Tax Summary"), &body));
    // The final argument marks the last row as the total, so "Total" has to stay at the end of the
    // list.
    body->addWidget(gst::fixedTable(host,
                                    {{"Type", 2}, {"Taxable Value", 1.5}, {"CGST", 1}, {"SGST", 1}, {"IGST", 1}, {"Cess", 1}},
                                    {taxRow("B2B"), taxRow("B2C"), taxRow("CDNR"), taxRow("Total")}, {}, true));

    struct Section {
        const char* name;
        const char* title;
        std::vector<Column> columns;
        const char* placeholder;
    };
    // Each section becomes a card with a table that is given no rows, so fixedTable() shows the
    // placeholder under the headings. The numbers are relative column widths, not pixels.
    const Section sections[] = {
        {"gstr1B2bTable", "B2B Invoices (4A, 4B, 6B, 6C)",
         {{"Invoice No", 1}, {"Buyer GSTIN", 2}, {"Taxable Value", 1.5}, {"CGST", 1}, {"SGST", 1}, {"IGST", 1}, {"Rate %", 0.8}},
         "No B2B invoices for this period"},
        {"gstr1B2cTable", "B2C Small (7)",
         {{"State", 1.5}, {"Rate %", 1}, {"Taxable Value", 1.5}, {"CGST", 1}, {"SGST", 1}, {"IGST", 1}},
         "No B2C invoices for this period"},
        {"gstr1HsnTable", "HSN Summary (12)",
         {{"HSN Code", 1}, {"Description", 2}, {"Qty", 0.8}, {"Taxable Value", 1.2}, {"CGST", 1}, {"SGST", 1}, {"IGST", 1}},
         "No HSN data for this period"},
        {"gstr1NotesTable", "Credit/Debit Notes (9B)",
         {{"Note No", 1}, {"Type", 1}, {"Original Invoice", 2}, {"Date", 1}, {"Taxable Value", 1.5}, {"Tax Amount", 1}},
         "No credit/debit notes for this period"},
    };
    for (const Section& section : sections) {
        m_resultsColumn->addWidget(gst::card(host, QString::fromLatin1(section.name), QStringLiteral("book"),
                                             QString::fromUtf8(section.title), &body));
        body->addWidget(gst::fixedTable(host, section.columns, {}, QString::fromLatin1(section.placeholder)));
    }

    m_resultsColumn->addWidget(gst::card(host, QStringLiteral("gstr1Export"), QStringLiteral("upload"),
                                         QStringLiteral("Export & File"), &body));
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    auto* download = button(QStringLiteral("Download JSON"), QStringLiteral("gstr1DownloadJson"), host, true);
    download->setIcon(shellIcon(QStringLiteral("update"), Qt::white, 16));
    auto* excel = button(QStringLiteral("Export Excel"), QStringLiteral("gstr1ExportExcel"), host, false);
    excel->setEnabled(false);
    auto* push = button(QStringLiteral("Push to GST Portal"), QStringLiteral("gstr1Push"), host, false);
    push->setEnabled(false);
    // The stretch factors 1, 1 and 2 give the last button about half of the row.
    buttons->addWidget(download, 1);
    buttons->addWidget(excel, 1);
    buttons->addWidget(push, 2);
    body->addLayout(buttons);
    auto* note = plainLabel(QStringLiteral("Push to GST Portal requires GSTN OTP authentication. Use \"Download JSON\" "
                                           "for manual upload on the GST Portal."),
                            host, QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";"));
    note->setWordWrap(true);
    body->addWidget(note);
    // The button is made anew with each rebuild, so it is connected here; the old connection ends
    // when the old button is destroyed.
    connect(download, &QPushButton::clicked, this, &Gstr1Tab::downloadJson);
}

void Gstr1Tab::downloadJson()
{
    // The month is the one held by the tab, not one read from the preview. Day 1 exists in every
    // month, so the date is valid for any pick.
    saveGstr1Json(m_container, QDate(m_year, m_month, 1), this);
}

} // namespace kelvora
