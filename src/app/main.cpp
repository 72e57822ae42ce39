#include "app/app.h"
#include "app/command_line.h"
#include "app/composition.h"
#include "app/quit_signal.h"
#include "core/errors.h"
#include "data/services/database_service_location.h"
#include "ui/core/qt_translation.h"

#include <QApplication>
#include <QSettings>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    // Answered before Qt starts: no window, no display and no data folder are needed for these.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    if (const auto exitCode = vildo::answerCommandLine(arguments, out))
        return *exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Вилдо"));
    vildo::quitOnTerminationSignals(&app);
    // Before any window: the print dialog and its preview come from Qt and speak its language.
    vildo::installQtTranslation();
    // Where the books are: said on the command line (and remembered), else as this computer remembers.
    const vildo::BooksLocationStore locations;
    vildo::BooksLocation location = locations.load();
    const vildo::BooksChoice choice = vildo::booksChoice(arguments);
    try {
        if (!choice.server.isEmpty()) {
            const vildo::db::ServerAddress given = vildo::parseServerOption(choice.server);
            const QString remembered =
                location.kind == vildo::BooksLocation::Kind::server && location.server.host == given.host &&
                        location.server.port == given.port && location.server.database == given.database &&
                        location.server.user == given.user
                    ? location.server.password
                    : QString();
            location.kind = vildo::BooksLocation::Kind::server;
            location.server = given;
            location.server.password = remembered;
            locations.save(location);
        } else if (choice.file) {
            location.kind = vildo::BooksLocation::Kind::file;
            locations.save(location);
        }
    } catch (const vildo::UserError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    const auto composition = location.kind == vildo::BooksLocation::Kind::server
                                 ? vildo::Composition::buildOnServer(location.server)
                                 : vildo::Composition::build(vildo::DatabaseService::defaultDataFolder());
    if (vildo::VildoApp* window = composition->app()) {
        // Only the window's size and place live here; everything the shop keeps is in its database.
        QSettings placement(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vildo"),
                            QStringLiteral("window"));
        window->showPlaced(&placement);
        return app.exec();
    }
    composition->window()->show();
    return app.exec();
}
