# Warnings every target of ours builds with; they are fixed, not silenced.
function(vildo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
endfunction()

# Qt and standard headers shared by every Qt-only library of ours.
function(vildo_core_pch target)
    target_precompile_headers(${target} PRIVATE
        <QString> <QStringList> <QVariant> <QDateTime> <QDir> <QFile> <QFileInfo> <QLocale>
        <QHash> <QList> <QMap> <QSet> <QDebug>
        <functional> <memory> <optional> <stdexcept> <string> <vector>)
endfunction()

function(vildo_widgets_pch target)
    target_precompile_headers(${target} PRIVATE
        <QString> <QStringList> <QVariant> <QDateTime> <QWidget> <QLabel> <QPushButton> <QLineEdit>
        <QBoxLayout> <QMainWindow> <QApplication> <QPainter>
        <functional> <memory> <optional> <stdexcept> <string> <vector>)
endfunction()
