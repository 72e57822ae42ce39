#pragma once
// Services layer: a repository of its own on a second connection, for long work on a worker thread.

#include "data/repositories/vildo_repository.h"
#include "data/services/database_service.h"

#include <memory>

namespace vildo {

// Opened on the window's thread from the window's repository (the same file, clock and logged-in employee),
// then handed to one worker thread, which alone uses it; the window's connection is never touched there.
// A reader's rights checks are the window's: the logged-in employee is read afresh on every call.
// A read-only one cannot write at all; a writer's transaction makes the window's writes wait for it.
class WorkerRepository
{
public:
    using Access = DatabaseService::SecondAccess;

    WorkerRepository(VildoRepository& window, Access access = Access::readOnly);
    ~WorkerRepository();
    WorkerRepository(const WorkerRepository&) = delete;
    WorkerRepository& operator=(const WorkerRepository&) = delete;

    VildoRepository& repository() { return *m_repository; }

private:
    std::unique_ptr<DatabaseService> m_database;
    std::unique_ptr<VildoRepository> m_repository;
};

} // namespace vildo
