/*
 * Runs one HTTP request to its end by spinning a local QEventLoop until the reply finishes, while
 * a single-shot timer aborts it at the limit. Without onChunk, the whole body is collected once
 * the reply has finished. With onChunk, each readyRead batch is handed over as it arrives, and a
 * false return aborts the reply.
 */
#include "data/services/http_exchange.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTimer>

namespace vildo {

HttpOutcome runHttpExchange(QNetworkAccessManager& manager, const QNetworkRequest& request,
                            const QByteArray& verb, const QByteArray& body, int limitMs,
                            const std::function<bool(QNetworkReply&, const QByteArray&)>& onChunk)
{
    HttpOutcome outcome;
    QNetworkReply* reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool stopped = false;
    QObject::connect(&limit, &QTimer::timeout, reply, [&] {
        outcome.timedOut = true;
        reply->abort();
    });
    if (onChunk) {
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            if (stopped)
                return;
            if (!onChunk(*reply, reply->readAll())) {
                stopped = true;
                reply->abort();
            }
        });
    }
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(limitMs);
    // A reply that already finished before the loop started will not emit finished into it, so
    // exec is skipped.
    if (!reply->isFinished())
        loop.exec();
    limit.stop();
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.error = reply->error();
    if (onChunk) {
        // Bytes still unread when finished fired get one last call, unless the caller has stopped
        // or the limit was hit.
        if (!stopped && !outcome.timedOut && reply->bytesAvailable() > 0 &&
            !onChunk(*reply, reply->readAll()))
            stopped = true;
        if (stopped)
            outcome.error = QNetworkReply::OperationCanceledError;
    } else {
        if (reply->isOpen())
            outcome.body = reply->readAll();
    }
    reply->deleteLater();
    return outcome;
}

} // namespace vildo
