#include "app/composition.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Вилдо"));
    const auto composition = vildo::Composition::build(vildo::DatabaseService::defaultDataFolder());
    composition->window()->show();
    return app.exec();
}
