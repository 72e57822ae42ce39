#pragma once
// Output services layer: the control report e-mailed through the maker's report-mail service.

#include "core/money.h"
#include "domain/reports/report_section.h"
#include "domain/settings/settings_records.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace vildo {

class VildoRepository;

// The period of one scheduled letter; key names the period and its send time.
struct ScheduledReportPeriod
{
    QDate from{};
    QDate to{};
    QString key{};
    QString label{};
};

struct ReportLetter
{
    QString subject{};
    QString text{};
    QString html{};
    // {"subject", "text", "html"} in that order.
    QByteArray toJson() const;
};

struct ReportMailTopProduct
{
    QString name{};
    double quantity = 0;
    Money revenue{};
};

struct ReportMailLowStock
{
    QString name{};
    double stock = 0;
    double minStock = 0;
    QString unit{};
};

// The figures a letter carries, taken from the control report of its period.
struct ReportMailFigures
{
    Money revenue{};
    Money cost{};
    Money profit{};
    qint64 salesCount = 0;
    Money avgCheck{};
    Money stockValue{};
    qint64 productCount = 0;
    QList<ReportMailTopProduct> topProducts{};
    QList<ReportMailLowStock> lowStock{};
};

struct ReportMailRequest
{
    QDate from{};
    QDate to{};
    QList<ReportSection> sections{};
    ShopRequisites shop{};
};

// The report of a period: its figures and its PDF (the report document).
struct ReportMailContent
{
    ReportMailFigures figures{};
    QByteArray pdf{};
};

using ReportContentBuilder = std::function<ReportMailContent(const ReportMailRequest&)>;

struct ReportDeliveryConfig
{
    QUrl baseUrl{};
    // Used when the installation holds no token of its own yet, and handed to storeToken to keep.
    QString builtInToken{};
    std::function<void(const QString&)> storeToken{};
    int limitMs = 40'000;
    int checkIntervalMs = 60'000;
};

// From build configuration.
ReportDeliveryConfig defaultReportDeliveryConfig();

class ReportDeliveryService
{
public:
    // Waits after the 1st, 2nd, … failed scheduled attempt of one period; the last repeats.
    static const QList<int> backOffMinutes;

    ReportDeliveryService(VildoRepository& repository, ReportContentBuilder buildContent,
                          ReportDeliveryConfig config);
    ~ReportDeliveryService();
    ReportDeliveryService(const ReportDeliveryService&) = delete;
    ReportDeliveryService& operator=(const ReportDeliveryService&) = delete;

    // A 60-second timer (once) and one check as soon as the current work is done.
    void start();
    bool started() const { return m_timer != nullptr; }
    // Sends the due letter; failures end in the bookkeeping's last error and come back after the back-off.
    void checkSchedule();
    // Fails with the delivery's sentence, or "Отчёт уже отправляется".
    void sendNow(const QDate& from, const QDate& to, const QList<ReportSection>& sections);
    // When the scheduled path tries again at the earliest (invalid when nothing waits).
    QDateTime nextAttemptAt() const { return m_nextAttemptAt; }

    // Fails with the sentence the stored times were refused with.
    static std::optional<ScheduledReportPeriod> latestDuePeriod(const ReportMailSettings& mail,
                                                                const QDateTime& now);
    // "Неверный адрес электронной почты: …", "Можно указать не больше 5 получателей".
    static QStringList parseRecipients(const QString& text) { return report_mail::parseRecipients(text); }
    // "Неверное время отчёта: …", "Можно указать не больше 6 отправок в день".
    static QList<QTime> parseTimes(const QString& text) { return report_mail::parseTimes(text); }
    static ReportLetter buildLetter(const QString& periodLabel, const QString& shopName,
                                    const ReportMailFigures& figures, bool withAttachment);

private:
    struct CachedContent
    {
        QDate from;
        QDate to;
        QList<ReportSection> sections;
        ReportMailContent content;
    };

    VildoRepository& m_repository;
    ReportContentBuilder m_buildContent;
    ReportDeliveryConfig m_config;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<QTimer> m_timer;
    bool m_busy = false;
    QString m_failingKey;
    int m_failures = 0;
    QDateTime m_nextAttemptAt;
    std::optional<CachedContent> m_cached;

    // The installation's token, read apart from the other settings, which never carry it.
    QString _token();
    void _deliver(const QDate& from, const QDate& to, const QString& label,
                  const QList<ReportSection>& sections, bool reuseContent);
};

} // namespace vildo
