/*
 * Checks and saves the start-up choice of where the books are, keeping the saved location, the
 * problem sentence and the last error for the screen.
 */
#include "ui/view_models/startup_choice_view_model.h"

#include "core/errors.h"

namespace vildo {

StartupChoiceViewModel::StartupChoiceViewModel(const BooksLocationStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_location(store.load())
{
}

void StartupChoiceViewModel::setProblem(const QString& sentence)
{
    m_problem = sentence;
    emit changed();
}

bool StartupChoiceViewModel::choose(BooksLocation location)
{
    m_error.clear();
    if (location.kind == BooksLocation::Kind::server) {
        db::ServerAddress& server = location.server;
        // Trimmed before the checks, so fields holding only spaces count as empty.
        server.host = server.host.trimmed();
        server.database = server.database.trimmed();
        server.user = server.user.trimmed();
        if (server.host.isEmpty() || server.database.isEmpty() || server.user.isEmpty()) {
            m_error = QStringLiteral("Укажите адрес сервера, имя базы и пользователя.");
        } else if (server.port < 1 || server.port > 65535) {
            m_error = QStringLiteral("Порт сервера — число от 1 до 65535.");
        } else if (server.password.isEmpty() && server.host == m_location.server.host &&
                   server.port == m_location.server.port && server.database == m_location.server.database &&
                   server.user == m_location.server.user) {
            server.password = m_location.server.password;
        }
    }
    if (m_error.isEmpty()) {
        try {
            // m_location changes only after the save succeeds; a failed save keeps the old choice
            // and puts its sentence in error().
            m_store.save(location);
            m_location = location;
        } catch (const UserError& error) {
            m_error = error.message();
        }
    }
    emit changed();
    return m_error.isEmpty();
}

} // namespace vildo
