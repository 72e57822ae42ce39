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
    // One letter's whole exchange, through either way.
    int limitMs = 40'000;
    int checkIntervalMs = 60'000;
    // Certificates the mailbox's server may present besides those the system trusts; empty: the system's.
    QString smtpCaFile{};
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
    // Fails with the delivery's sentence, or "Отчёт уже отправляется". Goes the way the settings name:
    // the report service, or the owner's mailbox (smtp_mail::send's sentences). Before anything is built:
    // "Сервер почтовых отчётов ещё не подключён" (no service address in this build or no token here),
    // report_mail::connectionProblem's sentence for the mailbox, or the recipients' sentences. No sentence ever carries the token or the
    // password, and a server's own text is cut short.
    void sendNow(const QDate& from, const QDate& to, const QList<ReportSection>& sections);
    // A short letter without the report, to see that the chosen way works; fails as sendNow does.
    void sendTest();
    // When the scheduled path tries again at the earliest (invalid when nothing waits). Kept in the
    // settings, so a restart waits as well.
    QDateTime nextAttemptAt() const;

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
    std::optional<CachedContent> m_cached;

    // The installation's token and mailbox password, read apart from the other settings, which never
    // carry them.
    QStringList _secrets();
    // The failure as it may be shown, kept and logged: short, and never carrying a secret.
    QString _shown(const QString& failure);
    // Runs one letter's sending for sendNow and sendTest; a failure is kept, logged and thrown as shown.
    void _sendAtOnce(const std::function<void()>& deliver);
    // test: the short trial letter instead of the period's report.
    void _deliver(const QDate& from, const QDate& to, const QString& label,
                  const QList<ReportSection>& sections, bool reuseContent, bool test = false);
    void _sendThroughMailbox(const ReportMailSettings& mail, const QStringList& recipients,
                             const QString& shopName, const ReportLetter& letter, const QByteArray& pdf,
                             const QString& fileName);
};

} // namespace vildo
