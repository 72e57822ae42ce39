// Draws the program's icon into a PNG file for the package's desktop entry: the same tile the window shows.
#include "ui/core/app_theme.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vildo-app-icon <file.png> <side>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int side = QString::fromLocal8Bit(argv[2]).toInt();
    if (side <= 0)
        return 2;
    const QPixmap pixmap = vildo::AppTheme::windowIcon().pixmap(side, side);
    return pixmap.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
