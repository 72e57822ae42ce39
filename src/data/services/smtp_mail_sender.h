#pragma once
// Output services layer: letters handed to the owner's own mail server over SMTP, through libcurl.

#include "domain/settings/settings_records.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vildo {

struct SmtpDelivery
{
    SmtpServerSettings server{};
    QString password{};
    QString from{};
    QStringList to{};
    // The whole letter as mail_message::render makes it.
    QByteArray message{};
    // The whole exchange, from connecting to the server's last answer.
    int limitMs = 40'000;
    // Certificates trusted besides none: empty trusts the system's own authorities.
    QString caFile{};
};

namespace smtp_mail {
// Sends the letter, waiting in a local event loop so the window keeps drawing and timers keep running.
// Fails with one sentence: "Почтовый сервер не принял логин или пароль", "Почтовый сервер не принял
// адрес получателя", "Почтовый сервер не принял адрес отправителя", "Почтовый сервер не принял письмо"
// (these four followed by the server's answer, cut short and left out whenever it shows the password),
// "Нет связи с почтовым сервером", "Почтовый сервер не ответил вовремя", "Сертификат почтового сервера не
// прошёл проверку", "Почтовый сервер не поддерживает защищённое соединение", "Не удалось установить
// защищённое соединение с почтовым сервером", "Без шифрования можно подключаться только к почтовому
// серверу на этом компьютере".
void send(const SmtpDelivery& delivery);
} // namespace smtp_mail

} // namespace vildo
