// The program itself, started as a shop would start it.
#include "build_config.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Every user folder the program could write to points into `home`.
QProcessEnvironment homeIn(const QString& home)
{
    // Starts from the system environment so PATH and the rest stay; only the user folders and the
    // platform are replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("LOCALAPPDATA"), home + QStringLiteral("/local"));
    // The offscreen platform lets the program start with no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

QStringList entriesUnder(const QString& folder)
{
    QStringList found;
    // Hidden makes dot files count, and Subdirectories reports entries at any depth, including
    // empty folders.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

TEST(CommandLine, VersionAndHelpAnswerAndExitWithoutTouchingAnyFolder)
{
    const QString version = QString::fromLatin1(vildo::build::version);
    struct Case
    {
        QString option;
        QStringList expected;
    };
    // "-h" is checked only for its usage line; "--help" must show the version, the option name and
    // the help line.
    const QList<Case> cases = {
        {QStringLiteral("--version"), {QStringLiteral("Вилдо ") + version}},
        {QStringLiteral("-v"), {QStringLiteral("Вилдо ") + version}},
        {QStringLiteral("--help"), {QStringLiteral("Вилдо ") + version, QStringLiteral("--version"),
                                    QStringLiteral("показать эту справку")}},
        {QStringLiteral("-h"), {QStringLiteral("Запуск: vildo")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option.toStdString());
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(homeIn(home.path()));
        program.start(QStringLiteral(VILDO_PROGRAM), {c.option});
        // Up to 30 seconds to exit; the ASSERT ends this case on a hang.
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        for (const QString& text : c.expected)
            EXPECT_TRUE(out.contains(text)) << out.toStdString();
        // An empty list means the option created nothing inside the temporary home, not even an
        // empty data or config folder.
        EXPECT_EQ(entriesUnder(home.path()), QStringList());
    }
}

#ifndef Q_OS_WIN
// Compiled only where Q_OS_WIN is not defined.
TEST(CommandLine, AStartedProgramMakesItsDataFolderAndEndsCleanlyOnTerminate)
{
    QTemporaryDir home;
    QProcess program;
    program.setProcessEnvironment(homeIn(home.path()));
    program.start(QStringLiteral(VILDO_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    // The data folder lies under the XDG_DATA_HOME that homeIn sets.
    const QString database = home.path() + QStringLiteral("/data/Вилдо/vildo.db");
    const QString lock = home.path() + QStringLiteral("/data/Вилдо/vildo.lock");
    // The lock is taken just before the database is opened.
    for (int i = 0; i < 600 && !(QFile::exists(lock) && QFile::exists(database)); ++i)
        QThread::msleep(50);
    // On failure, prints the program's error output to explain why.
    ASSERT_TRUE(QFile::exists(database)) << program.readAllStandardError().toStdString();

    // Termination must still give a normal exit with code 0, so the program has to handle the
    // request and shut down on its own.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // A clean end lets the lock go.
    EXPECT_FALSE(QFile::exists(lock));
}
#endif

} // namespace
