/*
 * Turns SIGTERM, SIGINT and SIGHUP into a normal Qt quit. The signal handler writes one byte into
 * one end of a socket pair. A QSocketNotifier on the other end wakes the event loop, whose slot
 * reads the byte and calls quit. On Windows the function does nothing.
 */
#include "app/quit_signal.h"

#include <QCoreApplication>
#include <QObject>

#ifndef Q_OS_WIN
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vildo {

#ifndef Q_OS_WIN
namespace {

// Both ends stay -1 until set up, which makes a second call return at once.
int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe; the event loop does the rest.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

void quitOnTerminationSignals(QObject* owner)
{
    if (signalPipe[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier] {
        // Disabled after the first signal, so further signals still write bytes but never trigger
        // quit twice.
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupted instead of failing them.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
}
#else
void quitOnTerminationSignals(QObject*)
{
}
#endif

} // namespace vildo
