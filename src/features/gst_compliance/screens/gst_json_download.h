#pragma once

// "Download JSON": fetches the month's GSTR-1 JSON file and saves it as GSTR1_<MM><yyyy>.json where the
// user says (the dialog opens in the reports folder under the documents), telling the outcome in a snack
// bar: "GSTR-1 JSON downloaded", or "Download failed: " and why. A save turned down says nothing.

#include <QCoro/QCoroTask>
#include <QDate>

class QWidget;

namespace kelvora {

class ProviderContainer;

QCoro::Task<void> saveGstr1Json(ProviderContainer& container, QDate month, QWidget* context);

} // namespace kelvora
