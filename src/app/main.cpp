#include "data/services/database_service.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Вилдо"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Вилдо"));
    window.resize(1100, 720);

    std::unique_ptr<vildo::DatabaseService> database;
    try {
        database = vildo::DatabaseService::open(vildo::DatabaseService::defaultDataFolder());
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        // Support staff read this line when the window cannot tell them enough.
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        auto* label = new QLabel(text);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setMargin(24);
        window.setCentralWidget(label);
        window.show();
        return app.exec();
    }

    window.setCentralWidget(new QLabel(QStringLiteral("База данных: %1").arg(database->databasePath())));
    window.show();
    return app.exec();
}
