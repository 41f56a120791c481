#pragma once

// The supplier's bill beside the lines the recognition service read from it, as an editable grid of
// text, so every line can be checked against the paper before it enters the purchase. Cells are
// corrected in place, wrong rows deleted, and a column the server put under the wrong heading is given
// another meaning from its header. Above 900 pixels the bill and the grid stand side by side (2 to 3);
// narrower, they are two tabs. A PDF bill is drawn once, off the UI thread, at 200 dots per inch.
// "Confirm & Add to Purchase" closes with the purchase lines of the rows that name a medicine; Cancel
// and Back close with nothing. Talks to no server.

#include "features/purchase/logic/scan_verification_rules.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;

namespace kelvora {

class BusyMark;
class PageImagesView;
class ScanVerifyModel;

class ScanVerificationScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideBySideAbove = 900;
    static constexpr double kPdfDotsPerInch = 200;

    ScanVerificationScreen(const OcrInvoiceData& bill, QByteArray fileBytes, std::optional<QString> supplierName,
                           QWidget* parent = nullptr);
    ~ScanVerificationScreen() override;

    // Opens the screen as a page over the opener's window and waits for it: the confirmed lines, or
    // none when it was cancelled or left.
    static QCoro::Task<std::optional<PurchaseLines>> ask(OcrInvoiceData bill, QByteArray fileBytes,
                                                         std::optional<QString> supplierName, QWidget* opener);

    // The lines confirmed; none until confirmed.
    const std::optional<PurchaseLines>& result() const { return m_result; }

    // Opens the column picker for data column `column` (0..12) and applies the choice.
    QCoro::Task<void> pickColumnMeaning(int column);
    void confirm();
    void cancel();

    bool isSideBySide() const { return m_sideBySide; }
    // Done drawing the bill (an image at once, a PDF once its pages are in or failed).
    bool billReady() const { return m_billReady; }

    QLabel* titleLabel() const { return m_title; }
    QTabBar* tabs() const { return m_tabs; }
    QWidget* billPanel() const { return m_billPanel; }
    QWidget* itemsPanel() const { return m_itemsPanel; }
    PageImagesView* billView() const { return m_billView; }
    // What the bill panel shows now: the busy mark, the pages, or "Failed to load PDF preview".
    QWidget* shownBill() const;
    QTableView* grid() const { return m_grid; }
    ScanVerifyModel* model() const { return m_model; }
    QLabel* heading() const { return m_heading; }
    QLabel* validLabel() const { return m_valid; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void finished();
    // The bill's pages are shown (or failed to draw).
    void billShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildBillPanel();
    QWidget* buildItemsPanel();
    QWidget* buildBottomBar();
    QCoro::Task<void> drawPdf();
    void showPages(QList<QImage> pages);
    void layOutBody();
    void countRows();
    void sizeColumn(int column);
    void finish(std::optional<PurchaseLines> result);

    QByteArray m_bytes;
    std::optional<PurchaseLines> m_result;
    bool m_sideBySide = false;
    bool m_billReady = false;
    bool m_finished = false;

    QLabel* m_title = nullptr;
    QWidget* m_body = nullptr;
    QTabBar* m_tabs = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_billPanel = nullptr;
    QStackedWidget* m_billStack = nullptr;
    BusyMark* m_busy = nullptr;
    QWidget* m_busyPage = nullptr;
    PageImagesView* m_billView = nullptr;
    QLabel* m_billFailed = nullptr;
    QWidget* m_itemsPanel = nullptr;
    QLabel* m_heading = nullptr;
    QTableView* m_grid = nullptr;
    ScanVerifyModel* m_model = nullptr;
    QLabel* m_valid = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace kelvora
