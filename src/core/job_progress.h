#pragma once
// Core layer: how a long job tells how far it has got and how it is stopped.

#include "core/errors.h"

#include <QtGlobal>

#include <functional>

namespace vildo {

// Told how many steps of all are done; answers false to stop the job.
using JobProgress = std::function<bool(qint64 done, qint64 total)>;

// A job stopped at the user's request; what it had done is undone.
class JobCancelled : public UserError
{
public:
    JobCancelled() : UserError(QStringLiteral("Операция отменена — ничего не сохранено")) {}
};

} // namespace vildo
