#pragma once

// The form of a trading party (a customer or a supplier) in five sections: basic information, GST and
// tax, licences, credit terms and bank details. Every field is found by the name of the request field it
// feeds ("name", "gstNumber", "creditDays", ...), which is also its editor's object name. The form checks
// itself when asked (a name is required, a GSTIN must have the GSTIN pattern) and shows each message
// under its field until the next check. The "Verify" button runs the
// GSTIN check against the server.

#include <QDate>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>
#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kelvora {

class ApiClient;
class GstinCheck;

// What differs between the parties.
struct PartyFormOptions {
    QString wholesaleLabel;      // the wholesale switch's label; empty: no switch
    bool contactPerson = false;  // a "Contact Person" field ("contactPerson") before the address
    bool panUpperCase = true;    // letters of "PAN No" upper-cased as typed
};

// A read-only date: the label, the date as 31/03/2027, a clear button while a date is set and a calendar
// icon. A click elsewhere opens a calendar from 1 Jan 2000 to 1 Jan 2050 at the date (today when none).
class PartyDateField : public QFrame {
    Q_OBJECT
public:
    static inline const QDate firstDate{2000, 1, 1};
    static inline const QDate lastDate{2050, 1, 1};

    PartyDateField(const QString& label, QWidget* parent = nullptr);

    std::optional<QDate> date() const { return m_date; }
    void setDate(std::optional<QDate> date);
    // The text shown: "31/03/2027", or "" without a date.
    QString shownText() const;
    // Opens the calendar (what a click does); the date chosen, if any, is set when it closes.
    void openPicker();

Q_SIGNALS:
    void dateChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<QDate> m_date;
    QLabel* m_value = nullptr;
    QPushButton* m_clear = nullptr;
};

class PartyForm : public QWidget {
    Q_OBJECT
public:
    PartyForm(const PartyFormOptions& options, ApiClient& api, QWidget* parent = nullptr);

    // The field's text as it stands (not trimmed); "" for an unknown name.
    QString text(const QString& field) const;
    void setText(const QString& field, const QString& value);
    std::optional<QDate> date(const QString& field) const;
    void setDate(const QString& field, std::optional<QDate> date);
    bool isWholesale() const;
    void setWholesale(bool on);

    // The credit terms as typed: none when the field is empty or holds no such number (whole days; an
    // amount), so that the key is left out of the request.
    std::optional<qint64> creditDays() const;
    std::optional<double> creditLimit() const;

    // Checks the fields and shows each message under its field (clearing the earlier ones); true when
    // every field passed.
    bool validate();
    // The message under the field, "" when none.
    QString errorOf(const QString& field) const;
    // The first field, in reading order, that shows a message; null when none does.
    QWidget* firstFailedField() const;

    GstinCheck& gstinCheck() const { return *m_gstin; }

private:
    struct Field {
        QLineEdit* line = nullptr;
        QPlainTextEdit* lines = nullptr;
        QLabel* error = nullptr;
    };
    struct FieldSpec {
        const char* name;
        QString label;
        const char* icon;
        int maxLength = 0;
        bool upperCase = false;
        bool numeric = false;
        int lines = 1;
    };

    QWidget* addField(const FieldSpec& spec);
    QWidget* addDate(const char* name, const QString& label);
    QVBoxLayout* addSection(const QString& title);
    void addRow(QVBoxLayout* section, QWidget* left, QWidget* right = nullptr);
    QWidget* wholesaleRow(const QString& label);
    void setError(const QString& field, const QString& message);

    std::map<QString, Field> m_fields;
    std::vector<QString> m_order; // the fields in reading order
    std::map<QString, PartyDateField*> m_dates;
    QCheckBox* m_wholesale = nullptr;
    QFrame* m_wholesaleRow = nullptr;
    QPushButton* m_verify = nullptr;
    GstinCheck* m_gstin = nullptr;
    QVBoxLayout* m_column = nullptr;
};

// Decimal text of a credit limit as the form shows it: at least one digit after the point (5000 ->
// "5000.0", 2500.5 -> "2500.5").
QString creditLimitText(double limit);

} // namespace kelvora
