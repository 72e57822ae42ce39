#include "app/app.h"
#include "app/command_line.h"
#include "app/composition.h"
#include "app/quit_signal.h"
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
    const auto composition = vildo::Composition::build(vildo::DatabaseService::defaultDataFolder());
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
