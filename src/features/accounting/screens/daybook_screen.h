#pragma once

// "Daybook": every voucher of one day as the server lists it, with its type badge and totals. A click on
// a row shows the voucher's lines; its one button, "Reverse Voucher" (a click only, never Enter), asks
// "Confirm Reversal" and, confirmed, has the server reverse the voucher, then lists the day again. A refused
// reversal shows "Error: <message>" and leaves the list. Of two loads only the newest is shown.

#include "features/accounting/models/accounting_records.h"

#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QWidget>

#include <vector>

class QPushButton;

namespace kelvora {

class LoadStateStack;
class ProviderContainer;
class TextTableModel;
class TextTableView;

// The badge colour of a voucher type, chosen by its lower case: receipt green, journal cyan, payment
// amber, contra purple, anything else grey.
QColor voucherTypeColour(const QString& type);

// The lines of one voucher: "<type> - <number>", its date and narration, and a table of its lines.
class VoucherDetailsDialog : public QDialog {
    Q_OBJECT
public:
    VoucherDetailsDialog(const DaybookEntryDto& entry, QWidget* parent = nullptr);
    TextTableModel* lines() const { return m_lines; }

private:
    TextTableModel* m_lines = nullptr;
};

class DaybookScreen : public QWidget {
    Q_OBJECT
public:
    explicit DaybookScreen(ProviderContainer& container, QWidget* parent = nullptr);

    static constexpr int reverseAction = 0;

    LoadStateStack* body() const { return m_body; }
    TextTableView* table() const { return m_table; }
    TextTableModel* model() const { return m_model; }
    QPushButton* dateButton() const { return m_date; }
    const QDateTime& day() const { return m_day; }
    const std::vector<DaybookEntryDto>& entries() const { return m_entries; }

    void selectDate();
    VoucherDetailsDialog* showEntryDetails(int row);
    void reverseVoucher(int row);

private:
    void fetchDaybook();
    void showEntries();

    ProviderContainer& m_container;
    QPushButton* m_date = nullptr;
    LoadStateStack* m_body = nullptr;
    TextTableModel* m_model = nullptr;
    TextTableView* m_table = nullptr;
    QDateTime m_day;
    std::vector<DaybookEntryDto> m_entries;
    quint64 m_load = 0;
};

} // namespace kelvora
