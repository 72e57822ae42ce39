/*
 * Answers the command line before anything else starts and reads where the books should be for
 * this start. answerCommandLine looks only at the arguments after the program's own path, writes
 * the help or the version and returns exit code 0, or returns nothing so start-up goes on.
 * booksChoice walks the same arguments for --file, --choose and the two spellings of --server;
 * main then acts on the result.
 */
#include "app/command_line.h"

#include "build_config.h"

namespace vildo {

std::optional<int> answerCommandLine(const QStringList& arguments, QTextStream& out)
{
    const QStringList options = arguments.mid(1);
    const QString version = QString::fromLatin1(build::version);
    // When both are given, --help wins over --version.
    if (options.contains(QStringLiteral("--help")) || options.contains(QStringLiteral("-h"))) {
        out << QStringLiteral(
                   "Вилдо %1 — учёт товаров, продаж и кассы небольшого магазина.\n\n"
                   "Запуск: vildo [параметры]\n\n"
                   "Параметры:\n"
                   "  -h, --help       показать эту справку и выйти\n"
                   "  -v, --version    показать версию программы и выйти\n"
                   "  --server \"host=… port=… dbname=… user=…\"\n"
                   "                   работать с базой на сервере магазина и запомнить это\n"
                   "  --file           работать с базой на этом компьютере и запомнить это\n"
                   "  --choose         выбрать, где хранится база, на экране запуска\n\n"
                   "Данные магазина хранятся в папке «Вилдо» в папке данных пользователя\n"
                   "(в Linux — ~/.local/share/Вилдо, в Windows — %LOCALAPPDATA%\\Вилдо)\n"
                   "или на сервере магазина; пароль сервера лежит в файле pgpass в папке настроек\n"
                   "программы (~/.config/Вилдо/pgpass), доступном только владельцу.\n")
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

BooksChoice booksChoice(const QStringList& arguments)
{
    BooksChoice choice;
    // Later arguments overwrite earlier ones: "--server a --server b" gives "b". A bare "--server"
    // as the last argument is ignored, and --file and --server can both end up set.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--file"))
            choice.file = true;
        else if (arguments[i] == QStringLiteral("--choose"))
            choice.choose = true;
        else if (arguments[i] == QStringLiteral("--server") && i + 1 < arguments.size())
            choice.server = arguments[++i];
        else if (arguments[i].startsWith(QStringLiteral("--server=")))
            choice.server = arguments[i].mid(9);
    }
    return choice;
}

} // namespace vildo
