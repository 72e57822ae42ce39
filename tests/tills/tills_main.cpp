// The two-till simulation: the test program, and, started by it with "--till", each till.
#include "tills/till_process.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

// One binary plays both roles. With exactly "--till <database> <pin> <sales> <seed>" (six
// arguments counting the program path) it runs one till and exits; otherwise it runs the tests,
// which start this same binary as each till.
int main(int argc, char** argv)
{
    // The same fixed zone as the other test runner, set before the application object exists.
    qputenv("TZ", "MSK-3");
    tzset();
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 6 && arguments[1] == QStringLiteral("--till")) {
        try {
            return vildo::test::runTill(
                {arguments[2], arguments[3], arguments[4].toInt(), arguments[5].toUInt()});
        } catch (const std::exception& error) {
            std::fprintf(stderr, "till: %s\n", error.what());
            return 1;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
