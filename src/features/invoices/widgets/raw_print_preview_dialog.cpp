/*
 * Shows decoded printer text on a read-only sheet and turns the user's choice into a yes or no.
 * The constructor builds the whole dialog in one go: it derives one font from the text's style,
 * then writes the spans one after another into the sheet's document through a cursor. The two
 * buttons map to accept and reject. ask() is the awaitable way in: it creates the dialog over the
 * parent and returns the result as a bool, so no printing happens here.
 */
#include "features/invoices/widgets/raw_print_preview_dialog.h"

#include "features/invoices/widgets/invoice_icons.h"
#include "services/pdf/text_style.h"
#include "widgets/confirm_dialog.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Failure to load the bundled fonts is swallowed, so the preview still opens with a substitute
// face. The Monospace hint steers Qt to a fixed-pitch font when no listed family is installed,
// which keeps the columns aligned.
QFont previewFont(const EscpPreviewStyle& style)
{
    // The document fonts carry Courier Prime; without them the next face in the list serves.
    try {
        ensurePdfFontsLoaded();
    } catch (...) {
    }
    QFont font;
    font.setFamilies(style.fontFamilies);
    font.setStyleHint(QFont::Monospace);
    // Whole pixels are needed here, so a fraction is cut off, not rounded: 13.8 becomes 13.
    font.setPixelSize(int(style.fontSize));
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return font;
}

} // namespace

RawPrintPreviewDialog::RawPrintPreviewDialog(const EscpRichText& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("rawPrintPreview"));
    setWindowTitle(QStringLiteral("Dot Matrix Print Preview (Raw Text)"));
    setModal(true);
    // Without a parent there is no window to measure, and the layout decides the size. Fractions
    // are cut: a 1366 x 768 window gives a dialog of 1297 x 729.
    if (QWidget* window = parent ? parent->window() : nullptr)
        resize(int(window->width() * 0.95), int(window->height() * 0.95));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("rawPrintPreviewTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: " CSS_TEXT ";"));
    column->addWidget(title);

    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("rawPrintFrame"));
    frame->setStyleSheet(QStringLiteral("#rawPrintFrame { background: " CSS_BORDER "; border: 1px solid " CSS_HINT "; }"));
    auto* frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(16, 16, 16, 16);
    m_sheet = new QTextEdit(frame);
    m_sheet->setObjectName(QStringLiteral("rawPrintSheet"));
    m_sheet->setReadOnly(true);
    // A wrapped line would push its remaining columns onto another row and spoil the page's
    // alignment.
    m_sheet->setLineWrapMode(QTextEdit::NoWrap);
    m_sheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_sheet->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_sheet->setStyleSheet(QStringLiteral("QTextEdit { background: white; border: none; padding: 12px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(m_sheet);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    m_sheet->setGraphicsEffect(shadow);

    const QFont font = previewFont(text.style);
    m_sheet->document()->setDefaultFont(font);
    QTextCursor cursor(m_sheet->document());
    QTextBlockFormat block;
    // The style holds a factor while Qt expects a percentage, so 1.2 becomes 120.
    block.setLineHeight(text.style.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    // A new document already has one empty paragraph. It must be given the line height here, since
    // the loop passes the format only to the paragraphs it adds.
    cursor.setBlockFormat(block);
    for (const EscpTextSpan& span : text.spans) {
        QTextCharFormat format;
        format.setFont(font);
        // Has to follow setFont(), which writes the font's own weight into the format and would
        // undo the span's.
        format.setFontWeight(span.weight());
        format.setForeground(text.style.color);
        // Line breaks become paragraphs that keep the line height.
        const QStringList lines = span.text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            // The first piece continues the current line, so spans of different weight can share
            // one. "A\nB" writes A, opens a paragraph and writes B; a span ending in a line break
            // leaves an empty paragraph for the next span to fill.
            if (i > 0)
                cursor.insertBlock(block);
            cursor.insertText(lines[i], format);
        }
    }
    // Inserting the text can carry the view's own cursor along to the end; this makes the sheet
    // open at the top of the page.
    m_sheet->moveCursor(QTextCursor::Start);
    frameColumn->addWidget(m_sheet);
    column->addWidget(frame, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("rawPrintCancel"));
    m_print = new QPushButton(QStringLiteral("Print Now"), this);
    m_print->setObjectName(QStringLiteral("rawPrintNow"));
    m_print->setIcon(QIcon(invoiceIcon(QStringLiteral("print"), Qt::white, 18)));
    m_print->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none;"
                                          " border-radius: 8px; padding: 9px 18px; font-weight: 700; }"
                                          "QPushButton:hover { background: " CSS_PRIMARY_DARK "; }")
                           + AppTheme::disabledButtonRules());
    m_print->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_print);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, &QDialog::accept);
}

// The text is taken by value so that the coroutine keeps its own copy, whatever becomes of the
// caller's.
QCoro::Task<bool> RawPrintPreviewDialog::ask(EscpRichText text, QWidget* parent)
{
    // Any way of closing but "Print Now" is a no.
    const bool yes = co_await askDialog(new RawPrintPreviewDialog(text, parent));
    co_return yes;
}

} // namespace kelvora
