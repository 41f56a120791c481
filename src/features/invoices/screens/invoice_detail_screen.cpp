/*
 * Shows one invoice as rendered PDF pages, with a toolbar above them and action buttons below. The
 * constructor builds the widgets first and then starts two loads, the preview and the GST
 * settings. loadPreview gets the full invoice and hands it to buildPreview, which makes the PDF,
 * renders its pages and turns the stacked body from the spinner to the pages or to the error text.
 * Both coroutines share m_previewGeneration and hold a Guarded handle, which they test after a
 * wait before touching the screen. Services and lookups come in through Deps, and finish reports
 * the outcome through pageClosed before closing.
 */
#include "features/invoices/screens/invoice_detail_screen.h"

#include "core/widgets/app_notification.h"
#include "core/container/provider_container.h"
#include "core/exception_text.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "features/billing/screens/billing_screen.h"
#include "features/billing/screens/mobile_billing_screen.h"
#include "features/gst_compliance/services/gst_compliance_service.h"
#include "features/gst_compliance/services/gst_compliance_service_provider.h"
#include "services/invoice_service.h"
#include "features/invoices/widgets/einvoice_bar.h"
#include "features/invoices/widgets/invoice_icons.h"
#include "widgets/entry_points.h"
#include "widgets/page_images_view.h"
#include "features/settings/models/settings_models.h"
#include "features/settings/providers/settings_provider.h"
#include "providers/navigation_provider.h"
#include "services/connectivity_service.h"
#include "services/database_service.h"
#include "services/pdf_pages.h"
#include "services/printing/raw_printer.h"
#include "widgets/page_window.h"
#include "widgets/share_sheet.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Below this width the action bar takes two rows.
constexpr int kOneRowWidth = 500;

// One action button as data. The name is the object name by which buildActionBar finds the button
// again to connect it, and primary picks the solid look of buttonSheet instead of the tinted one.
struct ActionStyle {
    const char* name;
    const char* label;
    const char* icon;
    QColor colour;
    bool primary = false;
};

const QColor kEditGreen = AppColors::green600;
const QColor kPayOrange = AppColors::orange600;
const QColor kChallanTeal = AppColors::primary;
const QColor kShareGrey = AppColors::textSecondary;

// Returns the style sheet for an action button. QString::arg fills the lowest numbered marker
// still open, so the order of the arg calls must follow the marker numbers. In the solid sheet the
// first call takes %1 and %2, the size takes %3 and the hover colour %4.
QString buttonSheet(const QColor& c, bool primary, bool compact)
{
    const QString padding = compact ? QStringLiteral("5px 6px") : QStringLiteral("9px 10px");
    const int size = compact ? 12 : 14;
    if (primary)
        return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                              " padding: %2; font-weight: 700; font-size: %3px; }"
                              "QPushButton:hover { background: %4; }")
            .arg(c.name(), padding)
            .arg(size)
            .arg(c.darker(115).name());
    // The tinted look is one colour at three strengths: 50% for the border, 5% for the background
    // and 12% under the mouse. The text keeps the full colour.
    QColor half = c;
    half.setAlphaF(0.5);
    QColor tint = c;
    tint.setAlphaF(0.05);
    QColor hover = c;
    hover.setAlphaF(0.12);
    // QColor::name() gives #rrggbb and drops the alpha, so the translucent colours are written out
    // channel by channel.
    const auto rgba = [](const QColor& x) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(x.red()).arg(x.green()).arg(x.blue()).arg(x.alphaF());
    };
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                          " padding: %4; font-weight: 700; font-size: %5px; }"
                          "QPushButton:hover { background: %6; }")
        .arg(rgba(tint), c.name(), rgba(half), padding)
        .arg(size)
        .arg(rgba(hover));
}

} // namespace

// Fills Deps from a container. The services are looked up once, here, while store settings,
// printer and online state are read again at each call, so a change made while the screen is open
// is seen. The lambdas keep the container's address, so the container must outlive the screen.
// openUrl stays unset.
InvoiceDetailScreen::Deps InvoiceDetailScreen::depsFrom(ProviderContainer& scope)
{
    ProviderContainer* container = &scope;
    return Deps{
        .invoices = scope.read(invoiceServiceProvider),
        .gst = &scope.read(gstComplianceServiceProvider),
        .database = &scope.read(databaseServiceProvider),
        .rawPrinter = &scope.read(rawPrinterProvider),
        .shareSheet = &scope.read(shareSheetProvider),
        .storeSettings = [container]() -> std::optional<StoreSettingsResponse> {
            return container->read(storeSettingsProvider).state().settings;
        },
        .printerType = [container] { return container->read(printerTypeProvider).state(); },
        .printerName = [container] { return container->read(dotMatrixPrinterNameProvider).state(); },
        .isOnline = [container] { return container->read(connectivityProvider).state().isOnline; },
        .editInvoice = [container](json invoice, bool compact, QWidget* over) -> QCoro::Task<bool> {
            // The page above the whole window works on the application-wide counter.
            BillingPage* screen = compact ? static_cast<BillingPage*>(new MobileBillingScreen(container->root(), std::move(invoice)))
                                          : new BillingScreen(container->root(), std::move(invoice));
            // Shared between the signal handler and this coroutine, so the flag lives as long as
            // either needs it. It starts as false: a page that goes away without sending
            // pageClosed counts as not saved.
            auto saved = std::make_shared<bool>(false);
            QObject::connect(screen, &BillingPage::pageClosed, [saved](bool s) { *saved = s; });
            co_await PageWindow::waitClosed(PageWindow::open(screen, QStringLiteral("Edit Invoice"), over));
            co_return *saved;
        },
        .makeChallan = [container](std::optional<QString> invoiceId, QWidget* over) -> QCoro::Task<bool> {
            // With no challan form registered the answer is the same as for a form closed without
            // saving.
            if (!entryPoints().newChallan)
                co_return false;
            auto saved = std::make_shared<bool>(false);
            PageWindow* page = entryPoints().newChallan(*container, std::move(invoiceId), over, [saved](bool s) { *saved = s; });
            co_await PageWindow::waitClosed(page);
            // After a save the application moves to the challan section before the caller hears
            // true. A cancelled form leaves the navigation where it was.
            if (*saved)
                container->read(navigationIndexProvider).setState(NavigationIndex::challans);
            co_return *saved;
        },
    };
}

InvoiceDetailScreen::InvoiceDetailScreen(ProviderContainer& scope, json invoice, QWidget* parent)
    : InvoiceDetailScreen(depsFrom(scope), std::move(invoice), parent)
{
}

// build() has to come first: a QCoro task starts running at the call, so loadPreview already
// switches m_body before its first wait. Nobody awaits the two loads here; they go on by
// themselves after the constructor returns.
InvoiceDetailScreen::InvoiceDetailScreen(Deps deps, json invoice, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_given(std::move(invoice))
{
    setObjectName(QStringLiteral("invoiceDetailScreen"));
    build();
    loadPreview();
    loadGstSettings();
}

// A destructor's body runs before the members and the QWidget base are destroyed, so this call
// still finds the whole screen in place.
InvoiceDetailScreen::~InvoiceDetailScreen() { endGuards(this); }

// Lays out the page from top to bottom: app bar, body, e-invoice bar, action bar. The app bar is
// made before m_preview exists, which works because its zoom handlers read m_preview at the click
// and not when they are connected.
void InvoiceDetailScreen::build()
{
    setBackgroundColour(this, AppColors::pageBackground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    // Holds the spinner, the error text and the preview, one of them visible at a time. Later code
    // switches by widget pointer and not by index, so the order in which they are added carries no
    // meaning for it.
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("invoiceDetailBody"));
    m_loading = new QWidget(m_body);
    m_loading->setObjectName(QStringLiteral("invoiceDetailLoading"));
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new BusyMark(m_loading, 32), 0, Qt::AlignCenter);
    m_error = new QLabel(m_body);
    m_error->setObjectName(QStringLiteral("invoiceDetailError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(24, 24, 24, 24);
    m_error->setFont(interFont(14, QFont::Medium));
    setTextColour(m_error, AppColors::error);
    m_preview = new PageImagesView(m_body);
    m_body->addWidget(m_loading);
    m_body->addWidget(m_error);
    m_body->addWidget(m_preview);
    // The stretch of 1 gives the body the spare height, while the bars around it have none.
    column->addWidget(m_body, 1);

    // Must run before the next line, which adds m_einvoice to the column.
    buildEInvoiceBar();
    column->addWidget(m_einvoice);
    column->addWidget(buildActionBar());
}

QWidget* InvoiceDetailScreen::buildAppBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("invoiceDetailAppBar"));
    setBackgroundColour(bar, AppColors::white);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 12, 6);
    row->setSpacing(4);

    // Gives the toolbar buttons their common look. The bar owns the button; the caller still has
    // to connect it and put it in the row.
    const auto tool = [bar](const char* name, const char* icon, const QString& tip) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(QIcon(invoiceIcon(QString::fromLatin1(icon), AppColors::text, 22)));
        button->setIconSize(QSize(22, 22));
        button->setToolTip(tip);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    QToolButton* back = tool("invoiceDetailBack", "back", QStringLiteral("Back"));
    connect(back, &QToolButton::clicked, this, [this] { finish(false); });
    row->addWidget(back);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Invoice Preview"), bar);
    title->setObjectName(QStringLiteral("invoiceDetailTitle"));
    title->setFont(interFont(17, QFont::DemiBold));
    setTextColour(title, AppColors::text);
    titles->addWidget(title);
    // A sale without an invoice number is shown under its local id. With neither, the label is
    // still created, so subtitle() has something to return, but it is hidden.
    QString number = readAnyText(m_given, "invoiceNumber");
    if (number.isEmpty())
        number = readAnyText(m_given, "localId");
    m_subtitle = new QLabel(number, bar);
    m_subtitle->setObjectName(QStringLiteral("invoiceDetailSubtitle"));
    m_subtitle->setFont(interFont(12, QFont::Normal));
    setTextColour(m_subtitle, AppColors::textGrey);
    m_subtitle->setVisible(!number.isEmpty());
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);

    QToolButton* zoomIn = tool("invoiceZoomIn", "zoomIn", QStringLiteral("Zoom In"));
    QToolButton* zoomOut = tool("invoiceZoomOut", "zoomOut", QStringLiteral("Zoom Out"));
    QToolButton* fit = tool("invoiceFit", "fit", QStringLiteral("Fit to Screen"));
    connect(zoomIn, &QToolButton::clicked, this, [this] { m_preview->zoomIn(); });
    connect(zoomOut, &QToolButton::clicked, this, [this] { m_preview->zoomOut(); });
    connect(fit, &QToolButton::clicked, this, [this] { m_preview->fitToScreen(); });
    row->addWidget(zoomIn);
    row->addWidget(zoomOut);
    row->addWidget(fit);
    return bar;
}

// Creates the buttons from a table, has layoutActions place and style them, and then connects them
// by object name. m_actionGrid and m_buttons must be filled before layoutActions is called, since
// it works on both.
QWidget* InvoiceDetailScreen::buildActionBar()
{
    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("invoiceDetailActions"));
    setBackgroundColour(m_actions, AppColors::white);
    auto* shadow = new QGraphicsDropShadowEffect(m_actions);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, -2);
    shadow->setColor(QColor(0, 0, 0, 25));
    m_actions->setGraphicsEffect(shadow);
    m_actionGrid = new QGridLayout(m_actions);

    // Pay for an invoice marked unpaid; Challan in every other case (paid, not said, anything else).
    const json* paid = jsonField(m_given, "isPaid");
    const bool unpaid = paid && paid->is_boolean() && !paid->get<bool>();
    // The order here is the order on screen, and layoutActions places the buttons by index. Pay
    // and Challan share the third slot, so there are five buttons either way; a sixth entry would
    // need new column sums in layoutActions.
    const std::vector<ActionStyle> styles{
        {"invoiceEdit", "Edit", "edit", kEditGreen},
        {"invoiceDelete", "Delete", "delete", AppColors::error},
        unpaid ? ActionStyle{"invoicePay", "Pay", "payment", kPayOrange}
               : ActionStyle{"invoiceChallan", "Challan", "lorry", kChallanTeal},
        {"invoiceShare", "Share", "share", kShareGrey},
        {"invoicePrint", "Print", "print", AppColors::primary, true},
    };
    for (const ActionStyle& style : styles) {
        auto* button = new QPushButton(QString::fromLatin1(style.label), m_actions);
        button->setObjectName(QString::fromLatin1(style.name));
        // The table is gone once this method returns. Colour, icon key and look are kept on the
        // button as properties, because layoutActions makes icon and style sheet anew when the
        // layout changes.
        button->setProperty("primaryAction", style.primary);
        button->setProperty("actionColour", style.colour);
        button->setProperty("actionIcon", QString::fromLatin1(style.icon));
        button->setCursor(Qt::PointingHandCursor);
        // Equal shares of the row whatever the label: the row never holds the screen wider.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_buttons.append(button);
    }
    // The grid is still empty at this first call, so the count test in layoutActions does not
    // match and the buttons are placed even when the compact flag has not changed.
    layoutActions();
    // Connects a button if it exists. Either invoicePay or invoiceChallan is absent, and findChild
    // then returns null and the connection is skipped.
    const auto on = [this](const char* name, auto action) {
        if (QPushButton* button = m_actions->findChild<QPushButton*>(QString::fromLatin1(name)))
            connect(button, &QPushButton::clicked, this, action);
    };
    on("invoicePrint", [this] { handlePrint(); });
    on("invoiceShare", [this] { handleShare(); });
    on("invoicePay", [this] { handleRecordPayment(); });
    on("invoiceDelete", [this] { handleDelete(); });
    on("invoiceEdit", [this] { handleEdit(); });
    on("invoiceChallan", [this] { handleChallan(); });
    return m_actions;
}

int InvoiceDetailScreen::actionRows() const { return m_compactActions ? 2 : 1; }

// Arranges the buttons for the present width: 499 pixels gives two rows, 500 gives one. It can be
// called as often as wanted, since it returns early when the arrangement already fits.
void InvoiceDetailScreen::layoutActions()
{
    const bool compact = width() < kOneRowWidth;
    // Both tests are needed: the flag spares a resize within the same layout the new icons and
    // style sheets, and the count lets the very first call through.
    if (compact == m_compactActions && m_actionGrid->count() == m_buttons.size())
        return;
    m_compactActions = compact;
    // Taking a widget out of a layout does not delete it. The buttons stay children of m_actions
    // and are added again below.
    for (QPushButton* button : m_buttons)
        m_actionGrid->removeWidget(button);
    // A grid layout remembers a column's stretch after its widgets have left. Going from two rows
    // to one, the sixth column would otherwise keep its share and leave a gap at the right.
    for (int c = 0; c < 6; ++c)
        m_actionGrid->setColumnStretch(c, 0);
    m_actionGrid->setContentsMargins(compact ? 10 : 16, compact ? 8 : 12, compact ? 10 : 16, compact ? 8 : 12);
    m_actionGrid->setHorizontalSpacing(compact ? 6 : 10);
    m_actionGrid->setVerticalSpacing(6);
    for (int i = 0; i < m_buttons.size(); ++i) {
        QPushButton* button = m_buttons[i];
        const bool primary = button->property("primaryAction").toBool();
        const QColor colour = button->property("actionColour").value<QColor>();
        const int iconSize = compact ? 14 : 18;
        button->setIcon(QIcon(invoiceIcon(button->property("actionIcon").toString(), primary ? Qt::white : colour, iconSize)));
        button->setIconSize(QSize(iconSize, iconSize));
        button->setStyleSheet(buttonSheet(colour, primary, compact));
        // Two rows: the first three over six columns two each, the last two three each.
        if (compact) {
            // Worked through: Delete, index 1, goes to row 0 at column 2 and covers columns 2 and
            // 3. Print, index 4, goes to row 1 at column (4 - 3) * 3 = 3 and covers columns 3 to
            // 5.
            if (i < 3)
                m_actionGrid->addWidget(button, 0, i * 2, 1, 2);
            else
                m_actionGrid->addWidget(button, 1, (i - 3) * 3, 1, 3);
        } else {
            m_actionGrid->addWidget(button, 0, i);
        }
    }
    // Equal stretch in the columns in use, together with the ignored width hint of the buttons,
    // gives equal widths within a row.
    for (int c = 0; c < (compact ? 6 : 5); ++c)
        m_actionGrid->setColumnStretch(c, 1);
}

// width() already gives the new size when this event arrives, so layoutActions can decide by it.
void InvoiceDetailScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutActions();
}

QWidget* InvoiceDetailScreen::shownBody() const { return m_body->currentWidget(); }

namespace {

// A task that fails at once. The fetch lambda in loadFullInvoice is a plain function returning a
// task, so it needs one to return when it refuses to ask.
QCoro::Task<Result<json>> screenClosed() { co_return Failure(QStringLiteral("The invoice was closed")); }

} // namespace

// Leaves the decisions about completing the map to invoice_detail::loadFullInvoice and supplies
// the way to ask the server. The pointer taken here addresses the service itself, since Deps holds
// a reference, so the lambda can carry it without going through the screen.
QCoro::Task<Result<json>> InvoiceDetailScreen::loadFullInvoice()
{
    // The second try comes after a pause, by which time the screen (and the service it was given) may
    // be gone: it then asks nothing.
    InvoiceService* invoices = &m_deps.invoices;
    const Guarded<InvoiceDetailScreen> self(this);
    co_return co_await invoice_detail::loadFullInvoice(
        [invoices, self](QString id) {
            // Tested inside the lambda, so at each request and not just once before the first.
            if (!self)
                return screenClosed();
            return invoices->getInvoiceById(std::move(id));
        },
        m_given);
}

// Collects what the PDF needs and awaits its making. Members are read before the wait and none
// after it, which is why there is no guard here. A lookup that is unset gives an empty printer
// type or no store settings.
QCoro::Task<Result<QByteArray>> InvoiceDetailScreen::generatePdfBytes(json invoice)
{
    std::vector<json> lines;
    // The lines are copied out first, because items points into the invoice that is moved away
    // below. If items is missing or not an array, the PDF is made with an empty list of lines.
    if (const json* items = jsonField(invoice, "items"); items && items->is_array())
        lines.assign(items->begin(), items->end());
    const QString type = m_deps.printerType ? m_deps.printerType() : QString();
    std::optional<StoreSettingsResponse> settings = m_deps.storeSettings ? m_deps.storeSettings() : std::nullopt;
    Result<QByteArray> bytes = co_await invoice_detail::pdfBytes(std::move(invoice), std::move(lines), type,
                                                                 std::move(settings));
    co_return bytes;
}

// Loads the invoice and passes it on to buildPreview. next() opens a new generation, which makes a
// load still under way out of date: it returns at its next check and leaves the body alone.
QCoro::Task<void> InvoiceDetailScreen::loadPreview()
{
    const Guarded<InvoiceDetailScreen> self(this);
    const quint64 generation = m_previewGeneration.next();
    m_body->setCurrentWidget(m_loading);
    Result<json> invoice = co_await loadFullInvoice();
    // The guard is tested first, because m_previewGeneration is a member and may be read only
    // while the screen exists.
    if (!self || !m_previewGeneration.isCurrent(generation))
        co_return;
    if (invoice.isFailure()) {
        m_error->setText(QStringLiteral("Error loading invoice: ") + invoice.failure().message);
        m_body->setCurrentWidget(m_error);
        co_return;
    }
    co_await buildPreview(std::move(invoice.data()));
}

// Makes the PDF and then its page images. It joins the current generation instead of opening one,
// so a later call of loadPreview stops this build as well.
QCoro::Task<void> InvoiceDetailScreen::buildPreview(json invoice)
{
    const Guarded<InvoiceDetailScreen> self(this);
    const quint64 generation = m_previewGeneration.current();
    m_body->setCurrentWidget(m_loading);
    // A PDF point is 1/72 inch and the screen is taken at 96 pixels per inch, times the display's
    // scale. At scale 1 this gives 1.33 pixels per point; at scale 2 it gives 2.67, so a page 595
    // points wide becomes about 1587 pixels.
    const double pixelsPerPoint = 96.0 / 72.0 * devicePixelRatioF();
    const Result<QByteArray> pdf = co_await generatePdfBytes(std::move(invoice));
    if (!self || !m_previewGeneration.isCurrent(generation))
        co_return;
    if (pdf.isFailure()) {
        showPreviewError(pdf.failure().message);
        co_return;
    }
    // Kept before the rendering, so previewPdf() returns the new document even if its page images
    // then fail.
    m_previewPdf = pdf.data();
    const Result<PdfPageImages> pages = co_await renderPdfPages(m_previewPdf, pixelsPerPoint);
    if (!self || !m_previewGeneration.isCurrent(generation))
        co_return;
    if (pages.isFailure()) {
        showPreviewError(pages.failure().message);
        co_return;
    }
    // The pages are put in before the stack turns to the preview, so the earlier document does not
    // show up in between.
    m_preview->setPages(pages.data().pages);
    m_body->setCurrentWidget(m_preview);
    // Printing and sharing take the whole document; only the preview stops.
    if (pages.data().leftSomeOut())
        AppNotification::snackBar(this, pages.data().leftOutText() + QStringLiteral(" in the preview"));
    // Sent last, so a listener finds the pages set and the preview on show. The failure paths
    // return earlier and do not send it.
    Q_EMIT previewShown();
}

// The wording tells the two failures apart: this text means the PDF or its pages could not be
// made, while the one in loadPreview means the invoice itself was not loaded.
void InvoiceDetailScreen::showPreviewError(const QString& error)
{
    m_error->setText(QStringLiteral("Could not show the invoice: ") + error);
    m_body->setCurrentWidget(m_error);
}

// Reports and closes once. exchange returns the old flag, so the first call gets false and goes
// on, and a later one gets true and returns: finish(true) after finish(false) sends nothing. The
// signal goes out before close(), while the screen is certainly still there for its listeners.
void InvoiceDetailScreen::finish(bool changed)
{
    if (std::exchange(m_finished, true))
        return;
    Q_EMIT pageClosed(changed);
    close();
}

} // namespace kelvora
