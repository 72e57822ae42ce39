/*
 * The settings card for reports sent by e-mail. m_form is a working copy of the saved schedule:
 * time chips and section chips edit it directly. The checkbox, recipients, frequency and mail
 * fields are read only when formFromFields builds a form for save, send now or test. After any of
 * these succeeds, showSavedMail reloads the mail fields from the admin view model, emptying the
 * secret fields. showOutcome follows the view model's changed signal to show the last send time
 * and error, and tells the mail fields whether the last letter failed.
 */
#include "ui/features/settings/report_schedule_card.h"

#include "ui/core/app_theme.h"
#include "ui/core/flow_layout.h"
#include "ui/core/icons.h"
#include "ui/core/snack_bar.h"
#include "ui/features/settings/report_mail_fields.h"
#include "ui/view_models/administration_view_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace vildo {

namespace {

// A small caption above each group of the card, in the label text style.
QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Label);
    return label;
}

} // namespace

// m_form is copied from the saved schedule once. Only the mail fields are reloaded from the view
// model later, so the other fields keep showing what was typed.
ReportScheduleCard::ReportScheduleCard(AdministrationViewModel& admin, QWidget* parent)
    : QFrame(parent), m_admin(admin), m_form(admin.reportSchedule())
{
    setObjectName(QStringLiteral("reportCard"));
    setProperty("card", true);

    auto* title = new QLabel(QStringLiteral("Отчёты на электронную почту"));
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);

    m_mail = new ReportMailFields;
    m_mail->setObjectName(QStringLiteral("reportMailFields"));

    m_enabled = new QCheckBox(QStringLiteral("Автоматическая отправка"));
    m_enabled->setObjectName(QStringLiteral("reportEnabled"));
    m_enabled->setChecked(m_form.enabled);
    auto* enabledNote =
        new QLabel(QStringLiteral("Пропущенный отчёт будет отправлен при следующем запуске программы"));
    AppTheme::setTone(enabledNote, AppTheme::mutedTone);

    m_recipients = new QLineEdit(m_form.recipients);
    m_recipients->setObjectName(QStringLiteral("reportRecipients"));
    m_recipients->setPlaceholderText(QStringLiteral("owner@example.ru, buh@example.ru"));
    auto* recipientsHint = new QLabel(QStringLiteral("До 5 адресов через запятую или пробел"));
    AppTheme::setTextStyle(recipientsHint, AppTheme::TextStyle::Label);
    AppTheme::setTone(recipientsHint, AppTheme::mutedTone);

    m_frequency = new QComboBox;
    m_frequency->setObjectName(QStringLiteral("reportFrequency"));
    m_frequency->addItem(QStringLiteral("Каждый день"), int(ReportFrequency::daily));
    m_frequency->addItem(QStringLiteral("Каждый понедельник"), int(ReportFrequency::weekly));
    m_frequency->addItem(QStringLiteral("Первого числа"), int(ReportFrequency::monthly));
    // An unknown stored frequency gives -1 from findData and falls back to the first item, every
    // day.
    m_frequency->setCurrentIndex(qMax(0, m_frequency->findData(int(m_form.frequency))));

    // The picker starts at the last time in the list, or at 09:00 when the list is empty.
    m_picker = new QTimeEdit(m_form.times.isEmpty() ? QTime(9, 0) : m_form.times.last());
    m_picker->setObjectName(QStringLiteral("reportTimePicker"));
    m_picker->setDisplayFormat(QStringLiteral("HH:mm"));
    m_add = new QPushButton(QStringLiteral("Добавить"));
    m_add->setObjectName(QStringLiteral("addReportTime"));
    m_add->setFlat(true);
    connect(m_add, &QPushButton::clicked, this, [this] { addTime(m_picker->time()); });
    m_times = new QWidget;
    m_timesFlow = new FlowLayout(m_times, 6);
    auto* timesRow = new QHBoxLayout;
    timesRow->addWidget(m_times, 1);
    timesRow->addWidget(m_picker);
    timesRow->addWidget(m_add);

    m_sections = new QWidget;
    m_sectionsFlow = new FlowLayout(m_sections, 6);

    m_lastSent = new QLabel;
    m_lastSent->setObjectName(QStringLiteral("reportLastSent"));
    AppTheme::setTone(m_lastSent, AppTheme::mutedTone);
    m_lastError = new QLabel;
    m_lastError->setObjectName(QStringLiteral("reportLastError"));
    m_lastError->setWordWrap(true);
    AppTheme::setTone(m_lastError, AppTheme::errorTone);

    auto* save = new QPushButton(QStringLiteral("Сохранить"));
    save->setObjectName(QStringLiteral("saveSchedule"));
    connect(save, &QPushButton::clicked, this, &ReportScheduleCard::save);
    auto* send = new QPushButton(QStringLiteral("Отправить отчёт за вчера"));
    send->setObjectName(QStringLiteral("sendReportNow"));
    send->setFlat(true);
    connect(send, &QPushButton::clicked, this, &ReportScheduleCard::sendNow);
    auto* test = new QPushButton(QStringLiteral("Проверить"));
    test->setObjectName(QStringLiteral("testReportMail"));
    test->setFlat(true);
    test->setToolTip(QStringLiteral("Сохранить и отправить пробное письмо получателям"));
    connect(test, &QPushButton::clicked, this, &ReportScheduleCard::testMail);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(test);
    buttons->addWidget(send);
    buttons->addWidget(save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(m_mail);
    layout->addWidget(heading(QStringLiteral("Получатели")));
    layout->addWidget(m_recipients);
    layout->addWidget(recipientsHint);
    layout->addWidget(m_enabled);
    layout->addWidget(enabledNote);
    layout->addWidget(heading(QStringLiteral("Периодичность")));
    layout->addWidget(m_frequency);
    layout->addWidget(heading(QStringLiteral("Время отправки")));
    layout->addLayout(timesRow);
    layout->addWidget(heading(QStringLiteral("Что включать в автоматический отчёт")));
    layout->addWidget(m_sections);
    layout->addWidget(m_lastSent);
    layout->addWidget(m_lastError);
    layout->addLayout(buttons);

    // The chips and mail fields are filled before showOutcome passes the failure flag to the mail
    // fields. Later changes in the view model reach showOutcome through the connection that
    // follows.
    showTimes();
    showSections();
    showSavedMail();
    showOutcome();
    connect(&m_admin, &AdministrationViewModel::changed, this, &ReportScheduleCard::showOutcome);
}

void ReportScheduleCard::showTimes()
{
    // takeAt(0) repeated until it returns null empties the flow. Both the chip widget and its
    // layout item are deleted.
    while (QLayoutItem* item = m_timesFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // One chip per time. With more than one time the chip gets the ✕ mark and a "remove" tooltip.
    // With a single time both are left off, though the click still goes to removeTime.
    for (const QTime& time : m_form.times) {
        const QString text = ReportScheduleForm::timeText(time);
        auto* chip = new QPushButton(materialIcon(QStringLiteral("schedule"), AppTheme::onSurface()),
                                     m_form.times.size() > 1 ? text + QStringLiteral("  ✕") : text);
        chip->setObjectName(QStringLiteral("time_") + text);
        chip->setFlat(true);
        chip->setToolTip(m_form.times.size() > 1 ? QStringLiteral("Убрать") : QString());
        connect(chip, &QPushButton::clicked, this, [this, time] {
            m_form.removeTime(time);
            // The rebuild is queued because showTimes deletes every chip, including the one whose
            // click handler is still running. The rebuild runs after the handler has returned.
            QMetaObject::invokeMethod(this, &ReportScheduleCard::showTimes, Qt::QueuedConnection);
        });
        m_timesFlow->addWidget(chip);
    }
    // Adding is disabled once the list holds maxTimes entries. addTime still reports any refusal
    // from the form.
    m_add->setEnabled(m_form.times.size() < ReportScheduleForm::maxTimes);
}

void ReportScheduleCard::showSections()
{
    // The same emptying as for the times, before the section chips are made again.
    while (QLayoutItem* item = m_sectionsFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // One checkable chip per section, in the order ReportSectionValue::all gives. A chip is drawn
    // flat when it is off.
    for (ReportSection section : ReportSectionValue::all()) {
        auto* chip = new QPushButton(ReportSectionValue::title(section));
        chip->setObjectName(QStringLiteral("section_") + ReportSectionValue::name(section));
        chip->setCheckable(true);
        chip->setChecked(m_form.sections.contains(section));
        chip->setFlat(!chip->isChecked());
        // The form decides whether the section really changes.
        connect(chip, &QPushButton::toggled, this, [this, section, chip](bool on) {
            m_form.toggleSection(section, on);
            // The last section cannot be taken away.
            chip->setChecked(m_form.sections.contains(section));
            chip->setFlat(!chip->isChecked());
        });
        m_sectionsFlow->addWidget(chip);
    }
}

void ReportScheduleCard::showOutcome()
{
    // lastSentAt is stored as text. A value in the yyyy-MM-ddTHH:mm:ss form is shown as dd.MM.yyyy
    // HH:mm. Anything else that does not parse is shown exactly as stored.
    const QString sent = m_admin.reportMailOutcome().lastSentAt;
    const QString error = m_admin.reportMailOutcome().lastError;
    const QDateTime sentAt = QDateTime::fromString(sent, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    m_lastSent->setText(QStringLiteral("Последняя отправка: ") +
                        (sentAt.isValid() ? sentAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : sent));
    // Both lines hide while their text is empty, so a card that never sent shows neither.
    m_lastSent->setVisible(!sent.isEmpty());
    m_lastError->setText(QStringLiteral("Ошибка: ") + error);
    m_lastError->setVisible(!error.isEmpty());
    // Any non-empty error counts as a failed last letter for the mail fields' status.
    m_mail->setLastFailed(!error.isEmpty());
}

void ReportScheduleCard::showSavedMail()
{
    // Loads the saved schedule, not m_form, so the kept-secret hints reflect what the view model
    // now holds.
    m_mail->showForm(m_admin.reportSchedule());
}

void ReportScheduleCard::addTime(const QTime& time)
{
    try {
        // Seconds and milliseconds are dropped, so a picker set to a time with seconds adds only
        // its hour and minute. When the form's addTime throws, the error is shown and the chips
        // are left as they were.
        m_form.addTime(QTime(time.hour(), time.minute()));
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    showTimes();
}

// Times and sections come from m_form as edited. The remaining fields are taken from the widgets
// as they stand, and the recipients text is not trimmed here.
ReportScheduleForm ReportScheduleCard::formFromFields() const
{
    ReportScheduleForm form = m_form;
    form.enabled = m_enabled->isChecked();
    form.recipients = m_recipients->text();
    form.frequency = ReportFrequency(m_frequency->currentData().toInt());
    m_mail->applyTo(form);
    return form;
}

// The mail fields are reloaded only after success. On failure they keep what was typed, secrets
// included, so the user can correct and retry.
void ReportScheduleCard::save()
{
    try {
        m_admin.saveReportSchedule(formFromFields());
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    // Reloading empties the secret fields and updates their hints, now that any newly typed secret
    // has been handed over.
    showSavedMail();
    showSuccess(this, QStringLiteral("Настройки отчётов сохранены"));
}

// The form is built from the fields as shown, unsaved edits included, and passed to the view
// model. On success the mail fields are reloaded as after a save.
void ReportScheduleCard::sendNow()
{
    const ReportScheduleForm form = formFromFields();
    try {
        m_admin.sendReportNow(form);
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    showSavedMail();
    showSuccess(this, QStringLiteral("Отчёт за вчера отправлен"));
}

// The same pattern as sendNow, with the trial letter call. Any error from the view model is shown
// and the fields stay as typed.
void ReportScheduleCard::testMail()
{
    const ReportScheduleForm form = formFromFields();
    try {
        m_admin.testReportMail(form);
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    showSavedMail();
    showSuccess(this, QStringLiteral("Пробное письмо отправлено"));
}

} // namespace vildo
