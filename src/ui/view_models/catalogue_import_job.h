#pragma once
// State layer: a catalogue file checked and saved off the window's thread.

#include "core/job_progress.h"
#include "domain/stock/catalogue_csv.h"
#include "ui/view_models/async_runner.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>

class QTimer;

namespace vildo {

class VildoRepository;

// Reads and checks a catalogue file, then saves it, each on a worker thread with its progress and a way to
// stop it. The check lists every line the save would refuse, with the product card's sentences, and leaves
// nothing behind; without "view_costs" the file's purchase prices are dropped, as the product card drops
// them. The save writes every row in one transaction or none: refused lines or a stop leave the database
// as it was. Failures arrive as they stand.
class CatalogueImportJob : public QObject
{
    Q_OBJECT

public:
    enum class Stage
    {
        idle,
        checking,
        checked, // file() and errors() hold the outcome; save() may follow when errors() is empty
        saving,
        saved,
        cancelled, // stopped: nothing saved
        failed,    // failure() says why
    };

    explicit CatalogueImportJob(VildoRepository& repository,
                                AsyncRunner::Mode mode = AsyncRunner::Mode::background,
                                QObject* parent = nullptr);

    Stage stage() const { return m_stage; }
    bool running() const { return m_stage == Stage::checking || m_stage == Stage::saving; }
    // Lines done of all in the running step; the check and the save each go through every line.
    qint64 done() const;
    qint64 total() const;

    const CatalogueImportFile& file() const { return m_file; }
    // The lines that could not be read, then the lines the save refuses, in file order.
    const QList<ImportLineError>& errors() const { return m_file.errors; }
    qsizetype imported() const { return m_imported; }
    QString failure() const { return m_failure; }

    void check(const QByteArray& bytes);
    // Only after a check with no refused line.
    void save();
    // Stops the check or the save; a stopped save has written nothing.
    void cancel();

signals:
    // The stage changed or the work moved on.
    void changed();

private:
    struct Progress
    {
        std::atomic<qint64> done = 0;
        std::atomic<qint64> total = 0;
        std::atomic<bool> stop = false;
    };

    JobProgress progressFor(const std::shared_ptr<Progress>& progress);
    void begin(Stage stage);
    void fail(const QString& message);

    AsyncReader m_runner;
    QTimer* m_ticks;
    std::shared_ptr<Progress> m_progress;
    Stage m_stage = Stage::idle;
    CatalogueImportFile m_file;
    qsizetype m_imported = 0;
    QString m_failure;
};

} // namespace vildo
