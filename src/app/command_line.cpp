#include "app/command_line.h"

#include "build_config.h"

namespace vildo {

std::optional<int> answerCommandLine(const QStringList& arguments, QTextStream& out)
{
    const QStringList options = arguments.mid(1);
    const QString version = QString::fromLatin1(build::version);
    if (options.contains(QStringLiteral("--help")) || options.contains(QStringLiteral("-h"))) {
        out << QStringLiteral("Вилдо %1 — учёт товаров, продаж и кассы небольшого магазина.\n\n"
                              "Запуск: vildo [параметры]\n\n"
                              "Параметры:\n"
                              "  -h, --help       показать эту справку и выйти\n"
                              "  -v, --version    показать версию программы и выйти\n\n"
                              "Данные магазина хранятся в папке «Вилдо» в папке данных пользователя\n"
                              "(в Linux — ~/.local/share/Вилдо, в Windows — %LOCALAPPDATA%\\Вилдо).\n")
                   .arg(version);
        out.flush();
        return 0;
    }
    if (options.contains(QStringLiteral("--version")) || options.contains(QStringLiteral("-v"))) {
        out << QStringLiteral("Вилдо %1\n").arg(version);
        out.flush();
        return 0;
    }
    return std::nullopt;
}

} // namespace vildo
