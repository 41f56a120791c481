/*
 * Shows one prescription in a dialog whose body is a stack of pages. The constructor picks the
 * kind of body once, from the prescription and the image address, and only the image case goes on
 * to fetch anything. There load() runs as a coroutine and swaps the visible page when the answer
 * arrives, with m_state kept in step as the readable name of what is on show. Key presses reach
 * the image view only while its page is the current one.
 */
#include "features/prescriptions/widgets/prescription_detail_dialog.h"

#include "core/date_text.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "features/prescriptions/services/prescription_images.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/page_images_view.h"
#include "widgets/plain_parts.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QLabel* iconOf(const QString& name, const QColor& colour, int size)
{
    auto* label = new QLabel;
    label->setPixmap(shellIconPixmap(name, colour, size));
    return label;
}

// Plain text is forced because names and notes come from data: a note such as "<b>2x</b>" is shown
// with its tags instead of being rendered as markup.
QLabel* textOf(const QString& text, const QString& name, const QString& style)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

} // namespace

PrescriptionDetailDialog::PrescriptionDetailDialog(ProviderContainer& container, const PrescriptionResponse& rx,
                                                   const QString& address, QWidget* parent)
    : QDialog(parent), m_container(container)
{
    setObjectName(QStringLiteral("prescriptionDetail"));
    setWindowTitle(QStringLiteral("Prescription"));
    setMaximumSize(700, 700);
    resize(700, 700);
    // The rule is tied to the object name so that it colours the dialog alone and does not cascade
    // to the child widgets.
    setStyleSheet(QStringLiteral("QDialog#prescriptionDetail { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("prescriptionDetailHeader"));
    // The QLabel rule reaches each label inside the band, which is why the title, doctor and time
    // labels below pass an empty style of their own.
    header->setStyleSheet(QStringLiteral("QFrame#prescriptionDetailHeader { background: " CSS_PRIMARY "; } QLabel { color: white; }"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 8, 12);
    headerRow->addWidget(iconOf(QStringLiteral("medical"), AppColors::white, 24));
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    auto* title = textOf(rx.customerName.isEmpty() ? QStringLiteral("Prescription") : rx.customerName,
                         QStringLiteral("prescriptionDetailTitle"), {});
    title->setFont(interFont(17, QFont::Bold));
    names->addWidget(title);
    if (!rx.doctorName.isEmpty())
        names->addWidget(textOf(QStringLiteral("Dr. ") + rx.doctorName, QStringLiteral("prescriptionDetailDoctor"), {}));
    headerRow->addLayout(names, 1);
    headerRow->addWidget(textOf(localText(rx.uploadedAt, QStringLiteral("dd MMM yyyy, hh:mm AP")),
                                QStringLiteral("prescriptionDetailTime"), {}));
    auto* close = new QPushButton(header);
    close->setObjectName(QStringLiteral("prescriptionDetailClose"));
    close->setIcon(shellIcon(QStringLiteral("close"), AppColors::white, 18));
    close->setFlat(true);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(close);
    column->addWidget(header);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("prescriptionDetailBody"));
    column->addWidget(m_body, 1);

    // The PDF test comes before the address test, so a PDF shows its note even when an address was
    // given, and load() is not started for it.
    if (rx.isPdf()) {
        m_body->addWidget(centredColumn(m_body,
                                        {iconOf(QStringLiteral("pdf"), AppColors::red600, 72),
                                         textOf(QStringLiteral("PDF prescription"), {}, QStringLiteral("font-size: 16px; font-weight: 600;")),
                                         textOf(QStringLiteral("PDF viewing is available on the web portal"), {},
                                                QStringLiteral("color: " CSS_TEXT_GREY ";"))},
                                        QStringLiteral("pdf")));
        m_state = QStringLiteral("pdf");
    } else if (address.isEmpty()) {
        m_body->addWidget(centredColumn(m_body, {textOf(QStringLiteral("No image available"), {}, QStringLiteral("color: " CSS_TEXT_GREY ";"))},
                                        QStringLiteral("none")));
        m_state = QStringLiteral("none");
    } else {
        // The order of the pages matters: loading is index 0 and so the page shown first, failed
        // is index 1, which load() selects by number, and the image view comes last.
        m_body->addWidget(centredColumn(m_body, {new BusyMark(nullptr, 24)}, QStringLiteral("loading")));
        m_body->addWidget(centredColumn(m_body,
                                        {iconOf(QStringLiteral("brokenImage"), AppColors::hint, 48),
                                         textOf(QStringLiteral("Failed to load image"), {}, QStringLiteral("color: " CSS_TEXT_GREY ";"))},
                                        QStringLiteral("failed")));
        PageImagesView::Look look;
        look.cards = false;
        look.gap = 0;
        look.pageWidth = 1000;
        look.fitTo = PageImagesView::Look::FitTo::Column;
        look.fit.margin = 8;
        look.fit.minTop = 0;
        // Lower and upper zoom bounds relative to the fitted size; keyPressEvent() changes the
        // zoom on this same view.
        look.limits = {0.5, 4, true};
        m_view = new PageImagesView(look, m_body);
        m_view->setObjectName(QStringLiteral("prescriptionImage"));
        m_body->addWidget(m_view);
        m_state = QStringLiteral("loading");
        // Called last in this branch because the coroutine starts running at once: the pages,
        // m_view and the "loading" state must be in place before it can change them.
        load(address);
    }

    const QString notes = rx.notesWithoutTag();
    if (!rx.notes.isEmpty()) {
        auto* footer = new QFrame(this);
        footer->setObjectName(QStringLiteral("prescriptionDetailFooter"));
        footer->setStyleSheet(QStringLiteral("QFrame#prescriptionDetailFooter { background: " CSS_GREY_50 "; border-top: 1px solid " CSS_BORDER "; }"));
        auto* row = new QHBoxLayout(footer);
        row->setContentsMargins(16, 10, 16, 10);
        // Aligned to the top so the icon stays beside the first line when long notes wrap.
        row->addWidget(iconOf(QStringLiteral("note"), AppColors::textGrey, 18), 0, Qt::AlignTop);
        auto* text = textOf(notes, QStringLiteral("prescriptionDetailNotes"), {});
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addWidget(footer);
    }
}

// Guards are ended here, before the members go and before the base class deletes the child
// widgets, so a load() still waiting finds its guard false and touches nothing.
PrescriptionDetailDialog::~PrescriptionDetailDialog()
{
    endGuards(this);
}

QString PrescriptionDetailDialog::bodyState() const
{
    return m_state;
}

// The address is taken by value because the coroutine outlives the constructor call that started
// it; a reference could dangle after the first wait.
QCoro::Task<void> PrescriptionDetailDialog::load(QString address)
{
    const Guarded<PrescriptionDetailDialog> self(this);
    std::optional<QImage> image = co_await m_container.read(prescriptionImagesProvider).image(address, 0);
    // The dialog may have been closed and deleted during the wait, so this test has to come before
    // any member is used.
    if (!self)
        co_return;
    if (!image) {
        m_state = QStringLiteral("failed");
        m_body->setCurrentIndex(1);
        co_return;
    }
    m_state = QStringLiteral("image");
    // The view takes a list of pages; a prescription image is a list of one.
    m_view->setPages({*image});
    m_body->setCurrentWidget(m_view);
}

// m_view is null for the PDF and "none" bodies, and while loading or after a failure it exists but
// is not the current page. In those cases, and for other keys, the event goes on to QDialog, which
// keeps Escape closing the dialog.
void PrescriptionDetailDialog::keyPressEvent(QKeyEvent* event)
{
    if (m_view && m_body->currentWidget() == m_view) {
        // The keys zoom as the wheel does, within half and four times the fitted size.
        const QPointF centre(m_view->width() / 2.0, m_view->height() / 2.0);
        // Equal counts as plus because on many keyboards the two share a key, so no Shift is
        // needed. The factors 1.25 and 0.8 are reciprocal (1.25 x 0.8 = 1): one step in and one
        // step out return to the same size unless a limit was hit.
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
            m_view->transform().gestureZoom(1.25, centre);
            m_view->update();
            return;
        }
        if (event->key() == Qt::Key_Minus) {
            m_view->transform().gestureZoom(0.8, centre);
            m_view->update();
            return;
        }
        if (event->key() == Qt::Key_0) {
            m_view->fitToScreen();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

} // namespace kelvora
