#pragma once

// The prescription list's cards: the model (the prescriptions, their thumbnails as they arrive, then a
// spinner row while a page loads), the delegate that paints a card, and the view that reports clicks on
// a card and on its menu. A card: the thumbnail (a PDF mark, the image, a turning ring while it loads,
// a broken image when it could not be fetched, an image mark when there is no address); the customer
// with a "PDF" badge for a PDF; the doctor; "Uploaded via POS" with the invoice number, or the notes;
// at the right the upload day and time and the menu button.

#include "features/prescriptions/models/prescription_response.h"
#include "widgets/card_list_view.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

namespace kelvora {

enum class PrescriptionCardPart { None = CardListView::noPart, Card = CardListView::cardPart, Menu };

class PrescriptionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Thumb { None, Loading, Shown, Failed, Pdf };

    explicit PrescriptionListModel(QString baseUrl, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_baseUrl(std::move(baseUrl))
    {
    }

    // Pages appended at the end are inserted; anything else resets the model.
    void show(const std::vector<PrescriptionResponse>& items, bool spinner);
    // The image of an address arrived (none: it could not be fetched).
    void setThumbnail(const QString& address, const std::optional<QImage>& image);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int count() const { return int(m_items.size()); }
    bool isSpinner(int row) const { return m_spinner && row == count(); }
    const PrescriptionResponse& item(int row) const { return m_items.at(size_t(row)); }
    QString address(int row) const { return resolvePrescriptionImageUrl(m_baseUrl, item(row).imageUrl); }
    Thumb thumb(int row) const;
    QImage thumbnail(int row) const { return m_images.value(address(row)); }
    // The addresses whose images nobody has asked for yet; each is then counted as asked for.
    QStringList takeUnasked();

private:
    QString m_baseUrl;
    std::vector<PrescriptionResponse> m_items;
    bool m_spinner = false;
    QHash<QString, QImage> m_images; // by address; a null image: the fetch failed
    QSet<QString> m_asked;
};

class PrescriptionCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 88; // an 80-pixel card and the gap under it
    static constexpr int thumbSide = 56;

    explicit PrescriptionCardDelegate(const PrescriptionListModel* model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    static QRect cardRect(const QRect& item);
    static QRect menuRect(const QRect& item);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setSpinnerAngle(int degrees) { m_angle = degrees; }

private:
    const PrescriptionListModel* m_model;
    int m_angle = 0;
};

// Up and Down move between cards, Enter opens the current one, the menu key (or Shift+F10) its menu.
class PrescriptionListView : public CardListView {
    Q_OBJECT
public:
    explicit PrescriptionListView(PrescriptionListModel* model, QWidget* parent = nullptr);

    PrescriptionListModel* prescriptions() const { return m_model; }
    QRect menuRect(int row) const;

Q_SIGNALS:
    void partClicked(int row, kelvora::PrescriptionCardPart part);

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int row) const override { return m_model->isSpinner(row); }
    bool bodyIsClickable() const override { return true; }
    void setSpinnerAngle(int degrees) override { m_delegate->setSpinnerAngle(degrees); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    PrescriptionListModel* m_model;
    PrescriptionCardDelegate* m_delegate;
};

} // namespace kelvora
