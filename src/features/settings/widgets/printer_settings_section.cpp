/*
 * Shows the print type and the dot-matrix printer and writes each pick straight to its notifier.
 * Control runs in a circle: a pick calls set() on the notifier, and its changed signal brings the
 * widgets up to date through refresh() or reloadPrinters(). The dot-matrix block is hidden for
 * other types, and its list is asked for when the block appears or the stored printer changes.
 * fillPrinterChoice() draws that block from the stored name, m_installed and the two flags
 * m_listing and m_answered, so these must be set before it runs.
 */
#include "features/settings/widgets/printer_settings_section.h"
#include "core/guarded.h"

#include "features/settings/providers/settings_provider.h"
#include "services/printing/printer_list_service.h"
#include "core/theme/css_colors.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";"));
    return label;
}

const QString kComboStyle = QStringLiteral("QComboBox { border: 1px solid " CSS_GREY_300 "; border-radius: 6px; padding: 6px 8px;"
                                           " font-size: 13px; background: white; }");

} // namespace

PrinterSettingsSection::PrinterSettingsSection(PrinterTypeNotifier& type, DmpNameNotifier& printer,
                                               PrinterListService& printers, QWidget* parent)
    : QWidget(parent), m_type(&type), m_printer(&printer), m_printers(printers)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    column->addWidget(caption(QStringLiteral("Printer Type"), this));
    m_typeChoice = new QComboBox(this);
    m_typeChoice->setObjectName(QStringLiteral("printerType"));
    m_typeChoice->setStyleSheet(kComboStyle);
    // The item data holds the value that is stored; the text is only a label. refresh() finds the
    // row again by this data.
    m_typeChoice->addItem(QStringLiteral("Laser / Inkjet (Default)"), PrinterTypeNotifier::laser);
    m_typeChoice->addItem(QStringLiteral("Dot Matrix (Impact Printer)"), PrinterTypeNotifier::dotMatrix);
    column->addWidget(m_typeChoice);

    // One container for the whole block, so that a single setHidden() takes the title, note,
    // choice and labels away together.
    m_dotMatrix = new QWidget(this);
    auto* dm = new QVBoxLayout(m_dotMatrix);
    dm->setContentsMargins(0, 8, 0, 0);
    dm->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Dot Matrix Printer"), m_dotMatrix);
    title->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: " CSS_TEXT ";"));
    dm->addWidget(title);
    auto* note = caption(QStringLiteral("Select the dot matrix printer for direct ESC/P raw printing."), m_dotMatrix);
    note->setWordWrap(true);
    dm->addWidget(note);
    m_printerChoice = new QComboBox(m_dotMatrix);
    m_printerChoice->setObjectName(QStringLiteral("dotMatrixPrinter"));
    m_printerChoice->setStyleSheet(kComboStyle);
    // The width follows the 20 characters set below instead of the longest printer name, so a long
    // name does not widen the page.
    m_printerChoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_printerChoice->setMinimumContentsLength(20);
    dm->addWidget(m_printerChoice);
    m_connectNote = new QLabel(QStringLiteral("Connect your Epson LX-300 and install its driver, then restart this page."),
                               m_dotMatrix);
    m_connectNote->setObjectName(QStringLiteral("printerConnectNote"));
    m_connectNote->setWordWrap(true);
    m_connectNote->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_ORANGE_600 ";"));
    dm->addWidget(m_connectNote);
    m_selected = new QLabel(m_dotMatrix);
    m_selected->setObjectName(QStringLiteral("printerSelected"));
    m_selected->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_GREEN_600 ";"));
    dm->addWidget(m_selected);
    column->addWidget(m_dotMatrix);

    // activated comes only from a user's pick, not from setCurrentIndex(), so refresh() can move
    // the selection without writing back to the notifier.
    connect(m_typeChoice, &QComboBox::activated, this, [this](int index) {
        if (m_type)
            m_type->set(m_typeChoice->itemData(index).toString());
    });
    connect(m_printerChoice, &QComboBox::activated, this, [this](int index) {
        if (m_printer && index >= 0)
            m_printer->set(m_printerChoice->itemText(index));
    });
    // The old visibility has to be read before refresh() changes it. Only a step from hidden to
    // shown asks for the printers. isHidden() reports the widget's own flag, so it also works
    // before the window is on screen.
    connect(&type, &StateNotifierBase::changed, this, [this] {
        const bool wasShown = !m_dotMatrix->isHidden();
        refresh();
        if (!wasShown && !m_dotMatrix->isHidden())
            reloadPrinters();
    });
    connect(&printer, &StateNotifierBase::changed, this, [this] { reloadPrinters(); });
    refresh();
    if (!m_dotMatrix->isHidden())
        reloadPrinters();
}

// The task may be dropped by the caller, since a QCoro coroutine starts at once and carries on by
// itself. It fills the choice twice: first in the loading state, then with the answer.
QCoro::Task<void> PrinterSettingsSection::reloadPrinters()
{
    // The section can be destroyed while the answer is pending, so self is tested before a member
    // is touched again.
    Guarded<PrinterSettingsSection> self(this);
    // If a second call starts while the first still waits, the first finds its number outdated and
    // leaves the list and flags to the second.
    const quint64 request = m_request.next();
    m_listing = true;
    m_answered = false;
    m_installed.clear();
    fillPrinterChoice();
    auto listing = m_printers.getInstalledPrinters();
    const QStringList printers = co_await std::move(listing);
    // Only the answer to the latest request counts.
    if (!self || !m_request.isCurrent(request))
        co_return;
    m_listing = false;
    m_answered = true;
    m_installed = printers;
    fillPrinterChoice();
}

void PrinterSettingsSection::refresh()
{
    // Laser stands in when the notifier is gone, which also hides the dot-matrix block.
    const QString type = m_type ? m_type->state() : PrinterTypeNotifier::laser;
    const int index = m_typeChoice->findData(type);
    m_typeChoice->setCurrentIndex(index);
    m_dotMatrix->setHidden(type != PrinterTypeNotifier::dotMatrix);
}

void PrinterSettingsSection::fillPrinterChoice()
{
    const QString stored = m_printer ? m_printer->state() : QString();
    QStringList names = m_installed;
    // A stored printer that is not installed now still shows as the chosen one.
    if (!stored.isEmpty() && !names.contains(stored))
        names.prepend(stored);
    // Clearing and refilling move the current index several times; the blocker keeps those steps
    // from being signalled.
    const QSignalBlocker block(m_printerChoice);
    m_printerChoice->clear();
    m_printerChoice->addItems(names);
    m_printerChoice->setPlaceholderText(m_listing         ? QStringLiteral("Loading printers...")
                                        : names.isEmpty() ? QStringLiteral("No printers found — connect your printer")
                                                          : QStringLiteral("Select a printer"));
    // Set explicitly because addItems() on an empty box selects the first row. With A and B
    // installed and C stored, the names are C, A, B and the index is 0; with nothing stored, -1
    // shows the placeholder.
    m_printerChoice->setCurrentIndex(stored.isEmpty() ? -1 : names.indexOf(stored));
    // m_answered keeps the note away while the list is loading. A stored name also keeps it away,
    // as names is then not empty.
    m_connectNote->setVisible(m_answered && names.isEmpty());
    m_selected->setVisible(!stored.isEmpty());
    m_selected->setText(QStringLiteral("Selected: ") + stored);
}

} // namespace kelvora
