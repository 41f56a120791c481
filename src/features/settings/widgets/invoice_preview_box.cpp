/*
 * Shows a ready-made invoice number preview as one line, a length badge and a note. The
 * constructor builds the labels once without content, and showPreview() fills and colours them on
 * each call. Nothing is computed here: the numbers, the length and the too-long verdict all come
 * from the preview passed in.
 */
#include "features/settings/widgets/invoice_preview_box.h"

#include "widgets/settings_ui.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

InvoicePreviewBox::InvoicePreviewBox(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("invoicePreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    m_icon = new QLabel(this);
    row->addWidget(m_icon);
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("invoicePreviewLine"));
    m_line->setTextFormat(Qt::RichText);
    row->addWidget(m_line, 1);
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("invoicePreviewBadge"));
    row->addWidget(m_badge);
    column->addLayout(row);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("invoicePreviewNote"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("font-size: 11px; color: " CSS_TEXT_GREY "; border: none;"));
    column->addWidget(m_note);
}

// Keeps a copy for preview(), then restyles everything, so a box that was amber returns to its
// normal colours when a shorter number follows.
void InvoicePreviewBox::showPreview(const InvoiceNumberPreview& p)
{
    m_preview = p;
    const QString accent = p.tooLong ? QStringLiteral(CSS_WARNING) : QStringLiteral(CSS_PRIMARY);
    const QString border = p.tooLong ? QStringLiteral(CSS_WARNING) : QStringLiteral(CSS_GREY_300);
    const QString badge = p.tooLong ? QStringLiteral(CSS_WARNING) : QStringLiteral(CSS_SUCCESS);
    // The selector names this object, so the frame's border does not spread to the labels inside,
    // which are QFrames too.
    setStyleSheet(QStringLiteral("QFrame#invoicePreview { background: " CSS_GREY_50 "; border: 1px solid %1; border-radius: 8px; }")
                      .arg(border));
    m_icon->setPixmap(settingsIconPixmap(QStringLiteral("receipt"), QColor(accent), 18));
    // The line is rich text, so both numbers are escaped: a prefix such as A&B becomes A&amp;B and
    // not markup. Passing all three values in one arg() call also keeps a percent sign with a
    // digit inside a number from being taken for a placeholder.
    m_line->setText(QStringLiteral("<span style='color:" CSS_PRIMARY "'>Next Invoice Preview: </span>"
                                   "<b style='color:%1'>%2</b>"
                                   "<span style='color:" CSS_TEXT_GREY "'> • Next: %3</span>")
                        .arg(accent, p.first.toHtmlEscaped(), p.next.toHtmlEscaped()));
    m_line->setStyleSheet(QStringLiteral("font-size: 13px; border: none;"));
    // The 16 is only text here, and the colour follows tooLong, so a changed limit has to be
    // changed in both places. A length of 18 reads 18/16 chars.
    m_badge->setText(QStringLiteral("%1/16 chars").arg(p.length));
    m_badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 2px 8px;"
                                          " font-size: 11px; font-weight: 600; border: none;")
                               .arg(badge));
    m_note->setText(QStringLiteral("Invoices generate directly from your set number (") + QString::number(p.number)
                    + QStringLiteral(") without automatic leading zeros."));
}

} // namespace kelvora
