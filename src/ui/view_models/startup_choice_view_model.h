#pragma once

// State layer: the start-up choice of where this computer finds the shop's books.

#include "data/services/database_service_location.h"

#include <QObject>

namespace vildo {

// Holds the remembered choice and the sentence why it is asked (a server that could not be reached). The
// password is never handed back to the screen: passwordRemembered() says only whether one is kept.
class StartupChoiceViewModel : public QObject
{
    Q_OBJECT

public:
    explicit StartupChoiceViewModel(const BooksLocationStore& store, QObject* parent = nullptr);

    const BooksLocation& location() const { return m_location; }
    bool passwordRemembered() const { return !m_location.server.password.isEmpty(); }
    QString problem() const { return m_problem; }
    QString error() const { return m_error; }
    void setProblem(const QString& sentence);

    // Checks and remembers the choice; an empty password keeps the remembered one. False with error()
    // set when a server's address is incomplete or the settings cannot be written.
    bool choose(BooksLocation location);

signals:
    void changed();

private:
    const BooksLocationStore& m_store;
    BooksLocation m_location;
    QString m_problem;
    QString m_error;
};

} // namespace vildo
