#include "app/app.h"
#include "app/command_line.h"
#include "app/composition.h"
#include "app/quit_signal.h"
#include "app/startup_failure.h"
#include "core/errors.h"
#include "data/services/database_service_location.h"
#include "ui/core/qt_translation.h"
#include "ui/features/startup/startup_choice_view.h"
#include "ui/view_models/startup_choice_view_model.h"

#include <QApplication>
#include <QSettings>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>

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
    // Only the window's size and place live here; everything the shop keeps is in its database.
    QSettings placement(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vildo"),
                        QStringLiteral("window"));
    vildo::StartupChoiceViewModel chooserState(locations);
    std::unique_ptr<vildo::StartupChoiceView> chooser;
    std::unique_ptr<vildo::Composition> composition;
    std::function<void()> showChooser;
    const auto start = [&] {
        const vildo::BooksLocation& chosen = chooserState.location();
        const bool onServer = chosen.kind == vildo::BooksLocation::Kind::server;
        composition = onServer ? vildo::Composition::buildOnServer(chosen.server)
                               : vildo::Composition::build(vildo::DatabaseService::defaultDataFolder());
        if (vildo::VildoApp* window = composition->app()) {
            window->showPlaced(&placement);
            return;
        }
        // A server that cannot be reached: its sentence, and the choice again, the file still possible.
        if (onServer && composition->failure()) {
            chooserState.setProblem(composition->failure()->message());
            composition.reset();
            showChooser();
            return;
        }
        composition->window()->show();
    };
    showChooser = [&] {
        if (!chooser) {
            chooser = std::make_unique<vildo::StartupChoiceView>(chooserState);
            chooser->resize(560, 520);
            QObject::connect(chooser.get(), &vildo::StartupChoiceView::chosen, chooser.get(), [&] {
                chooser->hide();
                QTimer::singleShot(0, &app, start);
            });
        }
        chooser->show();
    };
    if (choice.choose)
        showChooser();
    else
        start();
    return app.exec();
}
