#pragma once

// One till of the two-till simulation, run as a process of its own: logs in with its cashier's PIN, opens
// his shift and sells.

#include <QString>

namespace vildo::test {

struct TillRun
{
    QString database;
    QString pin;
    int sales = 0;
    quint32 seed = 1;
};

// Sells `sales` receipts of one to three of the shop's goods, paid in cash exactly, and takes every tenth
// back whole. When the server gives up on a collision with the other till ("Другие кассы сейчас меняют те же
// данные — повторите операцию."), the cashier presses again with the same cart; any other failure stops the
// till. Prints "progress <tried> <sold>" every 50 receipts and, at the end,
// "done <sold> <returned> <presses again> <cash in kopecks> <register>", where cash is what its own
// register's drawer gained, which the till checks against the drawer it reads. Returns the process's exit
// code.
int runTill(const TillRun& run);

} // namespace vildo::test
