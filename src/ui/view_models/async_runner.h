#pragma once
// State layer: long work off the window's thread, its result back on it.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace vildo {

class VildoRepository;

// Runs one piece of work at a time for a page: on a worker thread (background), or at the next turn of the
// event loop on the window's thread (inPlace, for tests that step the loop themselves). The result or the
// failure's message, as it stands, reaches the page on the window's thread, unless a newer run started or
// the page dropped its runs since: an older result never lands over a newer one, and a page the user has
// left gets nothing.
class AsyncRunner : public QObject
{
    Q_OBJECT

public:
    enum class Mode
    {
        background,
        inPlace,
    };

    explicit AsyncRunner(Mode mode, QObject* parent = nullptr);
    // Waits for the workers still running; their results are dropped.
    ~AsyncRunner() override;

    Mode mode() const { return m_mode; }
    // A run is under way whose result would still be taken.
    bool busy() const { return m_busy; }

    template <typename Result>
    void run(std::function<Result()> work, std::function<void(Result)> done,
             std::function<void(const QString&)> failed)
    {
        auto result = std::make_shared<std::optional<Result>>();
        start([work = std::move(work), result] { result->emplace(work()); },
              [done = std::move(done), result] { done(std::move(**result)); }, std::move(failed));
    }

    // Whatever is running now will not be taken.
    void drop();
    // Worker threads not yet finished and handled, their results taken or dropped; tests wait on it.
    qsizetype workersRunning() const { return m_workers.size(); }

private:
    void start(std::function<void()> work, std::function<void()> deliver,
               std::function<void(const QString&)> failed);
    void finish(quint64 generation, const std::shared_ptr<std::optional<QString>>& failure,
                const std::function<void()>& deliver, const std::function<void(const QString&)>& failed);

    Mode m_mode;
    bool m_busy = false;
    quint64 m_generation = 0;
    QList<QThread*> m_workers;
};

// Repository work for a page through AsyncRunner: in the background each run gets a repository of its own
// on a second connection (opened on the window's thread, for the employee logged in there, so its rights
// checks are the window's), read-only for read(), writable for write(); in place it works through the
// window's repository.
class AsyncReader
{
public:
    AsyncReader(VildoRepository& window, AsyncRunner::Mode mode, QObject* parent);

    template <typename Result>
    void read(std::function<Result(VildoRepository&)> read, std::function<void(Result)> done,
              std::function<void(const QString&)> failed)
    {
        start<Result>(false, std::move(read), std::move(done), std::move(failed));
    }
    // One transaction of its own makes the window's writes wait until it ends.
    template <typename Result>
    void write(std::function<Result(VildoRepository&)> write, std::function<void(Result)> done,
               std::function<void(const QString&)> failed)
    {
        start<Result>(true, std::move(write), std::move(done), std::move(failed));
    }

    bool busy() const { return m_runner->busy(); }
    void drop() { m_runner->drop(); }
    AsyncRunner& runner() { return *m_runner; }

private:
    template <typename Result>
    void start(bool writable, std::function<Result(VildoRepository&)> work, std::function<void(Result)> done,
               std::function<void(const QString&)> failed)
    {
        std::function<VildoRepository&()> repository = repositoryFor(writable);
        m_runner->run<Result>([work = std::move(work), repository] { return work(repository()); },
                              std::move(done), std::move(failed));
    }
    // The repository one run uses; opened now, used on the worker.
    std::function<VildoRepository&()> repositoryFor(bool writable);

    VildoRepository& m_window;
    AsyncRunner* m_runner;
};

} // namespace vildo
