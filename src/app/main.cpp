#include "app/app.h"
#include "app/composition.h"
#include "ui/core/qt_translation.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Вилдо"));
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
