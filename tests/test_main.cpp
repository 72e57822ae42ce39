#include <QCoreApplication>
#ifdef VILDO_TEST_WIDGETS
#include <QApplication>
#endif
#include <QLocale>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    // Discovery runs the binaries at build time, where no display exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A fixed zone three hours ahead of UTC with no daylight saving, so day bounds are the same on every machine.
    qputenv("TZ", "MSK-3");
    tzset();
#ifdef VILDO_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
