#include "data/services/worker_repository.h"

namespace vildo {

WorkerRepository::WorkerRepository(VildoRepository& window, Access access)
    : m_database(window.databaseService().openSecondConnection(access, window.sharedClock())),
      m_repository(std::make_unique<VildoRepository>(*m_database, window.sharedClock()))
{
    m_repository->actForSameEmployeeAs(window);
}

WorkerRepository::~WorkerRepository()
{
    // The repository refers to the service: it goes first.
    m_repository.reset();
}

} // namespace vildo
