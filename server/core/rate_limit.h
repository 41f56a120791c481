#pragma once

// Counting what a peer or an account did lately, for the routes anybody may call: orders placed without
// a token, failed sign-ins. Kept in memory: a restart forgets them.

#include <QHash>
#include <QString>

#include <deque>
#include <functional>
#include <limits>

namespace kelvora::server {

// Events per key within a sliding window.
class RateLimiter {
public:
    using Clock = std::function<qint64()>;  // milliseconds, never going back

    RateLimiter(int maxEvents, qint64 windowMs, Clock clock = {});

    // Counts one event for key and answers true, unless key already had maxEvents within the window
    // (then nothing is counted).
    bool take(const QString& key);
    // Counts one event for key, allowed or not.
    void count(const QString& key);
    // Whether key has maxEvents within the window.
    bool isFull(const QString& key);
    // Milliseconds until key may have one more event; 0 when it may now.
    qint64 waitMs(const QString& key);
    void forget(const QString& key);
    void clear();

    int maxEvents() const { return max_; }
    qint64 windowMs() const { return window_; }

private:
    std::deque<qint64>& eventsOf(const QString& key);
    void prune();

    int max_;
    qint64 window_;
    Clock clock_;
    QHash<QString, std::deque<qint64>> events_;
    qint64 lastPrune_ = std::numeric_limits<qint64>::min() / 2;
};

// The limits of the routes that need no token.
struct Throttles {
    // Orders placed through the public catalogue, per peer address.
    RateLimiter publicOrders{10, 60'000};
    // Failed sign-ins per account (known or not, alike): at the limit the account cannot sign in until
    // the oldest failure leaves the window, whatever the password.
    RateLimiter signInFailures{5, 15 * 60'000};
    // Failed sign-ins per peer address, whatever the account.
    RateLimiter signInFailuresByPeer{30, 60'000};

    void clear()
    {
        publicOrders.clear();
        signInFailures.clear();
        signInFailuresByPeer.clear();
    }
};

}  // namespace kelvora::server
