#include "ui/view_models/async_runner.h"

#include "core/errors.h"
#include "data/services/worker_repository.h"

#include <QThread>
#include <QTimer>

namespace vildo {

AsyncRunner::AsyncRunner(Mode mode, QObject* parent) : QObject(parent), m_mode(mode) {}

AsyncRunner::~AsyncRunner()
{
    for (QThread* worker : std::as_const(m_workers)) {
        worker->wait();
        delete worker;
    }
}

void AsyncRunner::drop()
{
    ++m_generation;
    m_busy = false;
}

void AsyncRunner::start(std::function<void()> work, std::function<void()> deliver,
                        std::function<void(const QString&)> failed)
{
    const quint64 generation = ++m_generation;
    m_busy = true;
    auto failure = std::make_shared<std::optional<QString>>();
    auto guarded = [work = std::move(work), failure] {
        try {
            work();
        } catch (const std::exception& error) {
            failure->emplace(QString::fromUtf8(error.what()));
        }
    };
    if (m_mode == Mode::inPlace) {
        QTimer::singleShot(0, this, [this, guarded, generation, failure, deliver, failed] {
            // A newer run or a drop since: this one is not even started.
            if (generation != m_generation)
                return;
            guarded();
            finish(generation, failure, deliver, failed);
        });
        return;
    }
    QThread* worker = QThread::create(std::move(guarded));
    m_workers.append(worker);
    connect(worker, &QThread::finished, this, [this, worker, generation, failure, deliver, failed] {
        m_workers.removeOne(worker);
        worker->deleteLater();
        finish(generation, failure, deliver, failed);
    });
    worker->start();
}

void AsyncRunner::finish(quint64 generation, const std::shared_ptr<std::optional<QString>>& failure,
                         const std::function<void()>& deliver,
                         const std::function<void(const QString&)>& failed)
{
    if (generation != m_generation)
        return;
    m_busy = false;
    if (*failure) {
        if (failed)
            failed(**failure);
        return;
    }
    deliver();
}

AsyncReader::AsyncReader(VildoRepository& window, AsyncRunner::Mode mode, QObject* parent)
    : m_window(window), m_runner(new AsyncRunner(mode, parent))
{
}

std::function<VildoRepository&()> AsyncReader::repositoryFor(bool writable)
{
    if (m_runner->mode() == AsyncRunner::Mode::inPlace) {
        VildoRepository* window = &m_window;
        return [window]() -> VildoRepository& { return *window; };
    }
    // Opened here, on the window's thread, where the logged-in employee is read; the worker alone uses it,
    // and it closes when the last copy of the read lets go of it. A file that cannot be opened fails the
    // read as any other failure would.
    std::shared_ptr<WorkerRepository> reader;
    QString failure;
    try {
        reader = std::make_shared<WorkerRepository>(m_window, writable ? WorkerRepository::Access::readWrite
                                                                       : WorkerRepository::Access::readOnly);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    return [reader, failure]() -> VildoRepository& {
        if (!reader)
            throw UserError(failure);
        return reader->repository();
    };
}

} // namespace vildo
