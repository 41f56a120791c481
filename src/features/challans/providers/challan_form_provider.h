#pragma once

// The outgoing challan being written or edited: recipient, transport, reason, notes and lines, filled
// from a stored challan or a sales invoice, validated and saved. One for the whole application: the form
// page opens over the main window, outside every workspace tab, and resets it each time it opens.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "features/challans/models/challan_models.h"

#include <QCoro/QCoroTask>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

class ApiClient;
class ChallanRepository;
struct MedicineListItemDto;

struct ChallanFormState {
    QString recipientName;
    QString recipientGstin;
    QString recipientAddress;
    QString recipientState;
    QString recipientStateCode;
    QString recipientPhone;
    QString transportMode = QStringLiteral("Road");
    QString vehicleNumber;
    QString transporterId;
    QString transporterName;
    QString reasonForTransport = QStringLiteral("Supply");
    QString otherReason;
    std::vector<ChallanFormItem> items;
    QString notes;
    bool isLoading = false;
    bool isSaving = false;
    std::optional<QString> errorMessage;
    std::optional<QString> editingChallanId;

    // Over every line, valid or not.
    double subTotal() const;
    double totalGst() const;
    double grandTotal() const;
};

class ChallanFormNotifier : public StateNotifier<ChallanFormState> {
    Q_OBJECT
public:
    ChallanFormNotifier(std::function<ChallanRepository&()> repository, std::function<ApiClient&()> api);

    void addItem();
    // A line of the medicine picked: quantity 1 at its purchase price. It takes the place of a lone blank
    // starter line (no name or no medicine, quantity 0).
    void addPrefilledItem(const MedicineListItemDto& medicine);
    // Keys: medicineName, unit (text); quantity, freeQuantity, unitPrice, gstPercent, mrpPrice,
    // tradeDiscountPct (number); batchNumber, expiryDate, hsnCode (text, a null QVariant for none). An
    // index that is no line's changes nothing.
    void updateItemField(int index, const QString& key, const QVariant& value);
    void removeItem(int index);

    struct Recipient {
        std::optional<QString> name{}, gstin{}, address{}, recipientState{}, stateCode{}, phone{};
    };
    void updateRecipient(const Recipient& given);
    struct Transport {
        std::optional<QString> mode{}, vehicleNumber{}, transporterName{};
    };
    void updateTransport(const Transport& given);
    void setReason(const QString& reason);
    void setOtherReason(const QString& reason);
    void setNotes(const QString& notes);

    void reset();
    QCoro::Task<void> loadFromInvoice(QString invoiceId);
    QCoro::Task<void> loadForEdit(QString challanId);
    // True when the server took the challan; a failure's text is left in errorMessage.
    QCoro::Task<bool> saveChallan();

    // The body a save sends now (valid lines only).
    json requestBody() const;

private:
    void change(const std::function<void(ChallanFormState&)>& edit);

    std::function<ChallanRepository&()> m_repository;
    std::function<ApiClient&()> m_api;
};

std::unique_ptr<ChallanFormNotifier> createChallanFormNotifier(Ref& ref);

inline const Provider<ChallanFormNotifier> challanFormProvider{
    QStringLiteral("challanForm"), createChallanFormNotifier, Lifetime::signedIn};

} // namespace kelvora
