#pragma once

// A bill made as the counter makes it, for tests that play a day against the stand-in: the medicines
// added with their units and quantities through the cart's own steps, dated when the test says.

#include "models/billing_state.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace kelvora::testing {

struct CounterLine {
    nlohmann::ordered_json medicine; // as the server lists it
    double quantity = 1;
    QString unit; // empty: the medicine's first unit
};

// A refused line or quantity stops the test (qFatal): the day it plays could not go on.
BillingState counterBill(const std::vector<CounterLine>& lines, const QString& mode, std::optional<Customer> customer,
                         bool wholesale, double received, const QDateTime& dated);

} // namespace kelvora::testing
