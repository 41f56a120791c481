#pragma once

// The medicine form's two small dialogs: a custom GST rate, and the name of a new category,
// manufacturer or supplier.

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;

namespace kelvora {

// "Enter Custom GST Rate": "Apply Rate" closes only with a number from 0 to 100 (both allowed).
class CustomGstRateDialog : public QDialog {
    Q_OBJECT
public:
    explicit CustomGstRateDialog(QWidget* parent);
    QLineEdit* field() const { return m_field; }
    std::optional<double> rate() const { return m_rate; }

    // The rate read from a typed text: a number from 0 to 100; nothing otherwise.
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
