#pragma once

// The printing choices of the store tab that belong to this machine and are stored the moment they
// change: laser or dot-matrix printing, and the dot-matrix printer (chosen from the installed printers,
// asked afresh each time the choice is built).

#include "core/container/request_generation.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;

namespace kelvora {

class DmpNameNotifier;
class PrinterListService;
class PrinterTypeNotifier;

class PrinterSettingsSection : public QWidget {
    Q_OBJECT
public:
    PrinterSettingsSection(PrinterTypeNotifier& type, DmpNameNotifier& printer, PrinterListService& printers,
                           QWidget* parent);

    // Asks for the installed printers again and rebuilds the printer choice with the answer.
    QCoro::Task<void> reloadPrinters();
    bool isListing() const { return m_listing; }

private:
    void refresh();
    void fillPrinterChoice();

    QPointer<PrinterTypeNotifier> m_type;
    QPointer<DmpNameNotifier> m_printer;
    PrinterListService& m_printers;

    bool m_listing = false;
    bool m_answered = false;
    QStringList m_installed;
    RequestGeneration m_request;

    QComboBox* m_typeChoice;
    QWidget* m_dotMatrix;
    QComboBox* m_printerChoice;
    QLabel* m_connectNote;
    QLabel* m_selected;
};

} // namespace kelvora
