#pragma once

class QObject;

namespace vildo {

// A shutdown or `kill` asks the program to end (SIGTERM, SIGINT, SIGHUP on Linux): it closes its window and
// the database as on a normal quit instead of dying mid-write. Nothing to do on Windows, whose session end
// reaches the window as a close.
void quitOnTerminationSignals(QObject* owner);

} // namespace vildo
