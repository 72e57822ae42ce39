#pragma once
// Output services layer: one HTTP request run to its end on the user-interface thread.

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <functional>

class QNetworkAccessManager;

namespace vildo {

struct HttpOutcome
{
    int status = 0; // 0 when no response arrived
    QByteArray body;
    bool timedOut = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Sends the request and waits in a local event loop, so timers and other replies keep running meanwhile.
// The whole exchange is limited to limitMs; a reply still open then is aborted and reported as timed out.
// onChunk, when given, receives the body piece by piece instead of collecting it, and may return false to
// stop the transfer (the outcome then keeps the status and error OperationCanceledError).
HttpOutcome runHttpExchange(QNetworkAccessManager& manager, const QNetworkRequest& request,
                            const QByteArray& verb, const QByteArray& body, int limitMs,
                            const std::function<bool(QNetworkReply&, const QByteArray&)>& onChunk = {});

} // namespace vildo
