#pragma once

// The medicine form's two small dialogs: a custom GST rate, and the name of a new category,
// manufacturer or supplier.

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;

namespace kelvora {

// A custom GST rate ("Enter Custom GST Rate" on the medicine form, "Custom GST %" on the bulk add grid):
// the apply button closes only with a number from 0 to 100 (both allowed), kept at two decimals.
class CustomGstRateDialog : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title = QStringLiteral("Enter Custom GST Rate");
        QString line = QStringLiteral("Enter the GST percentage for this item (e.g. 40, 3, 0.25):");
        QString label = QStringLiteral("GST Percentage");
        QString apply = QStringLiteral("Apply Rate");
    };
    explicit CustomGstRateDialog(QWidget* parent);
    CustomGstRateDialog(QWidget* parent, Texts texts);
    QLineEdit* field() const { return m_field; }
    std::optional<double> rate() const { return m_rate; }

    // The rate read from a typed text: digits with one point at most, from 0 to 100; nothing otherwise
    // (letters, "nan" and "inf" included).
    static std::optional<double> readRate(const QString& text);

private:
    QLineEdit* m_field;
    std::optional<double> m_rate;
};

// "Add <kind>": one name; "Add" runs `add` with the trimmed name (when there is one) and closes once it
// has finished.
class AddNamedDialog : public QDialog {
    Q_OBJECT
public:
    AddNamedDialog(const QString& kind, std::function<void(QString, std::function<void()>)> add, QWidget* parent);
    QLineEdit* field() const { return m_field; }

private:
    QLineEdit* m_field;
};

} // namespace kelvora
