#pragma once

// The body of a screen that loads its data: a centred spinner while loading, the failure in red
// (with a "Retry" button when the screen offers one), or the screen's content. One page shows at a
// time; the screen says which.

#include <QStackedWidget>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace kelvora {

class LoadStateStack : public QStackedWidget {
    Q_OBJECT
public:
    enum class Page { Loading, Error, Content };

    // The error text is named name + "Error", the retry button name + "Retry".
    explicit LoadStateStack(const QString& name, QWidget* parent = nullptr);

    // The page shown when the data is in; the stack takes it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // A "Retry" button under the error text that runs retry; none until this is called.
    void setRetry(std::function<void()> retry);

    void showLoading();
    void showError(const QString& text);
    void showContent();

    Page page() const;
    QLabel* errorLabel() const { return m_error; }

private:
    QWidget* m_loading = nullptr;
    QWidget* m_errorPage = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_content = nullptr;
    std::function<void()> m_onRetry;
};

} // namespace kelvora
