/*
 * Runs a catalogue import as two steps through an AsyncReader: check reads the CSV and does a
 * trial import in a read, then save repeats the import for real in a write. Each step gets a fresh
 * shared Progress. The worker updates it through a JobProgress callback, and the window polls it
 * every 50 ms by way of the timer's changed signals. Results and failures come back on the
 * window's thread and set the stage; cancel raises the stop flag that the callback hands back to
 * the import.
 */
#include "ui/view_models/catalogue_import_job.h"

#include "data/repositories/vildo_repository.h"
#include "ui/view_models/inventory_view_model.h"

#include <QTimer>

#include <algorithm>

namespace vildo {

namespace {

// How often the window hears of the work's progress.
constexpr int tickMs = 50;

} // namespace

CatalogueImportJob::CatalogueImportJob(VildoRepository& repository, AsyncRunner::Mode mode, QObject* parent)
    : QObject(parent), m_runner(repository, mode, this), m_ticks(new QTimer(this))
{
    // The timer only re-emits changed; readers pull done() and total() from the atomics
    // themselves.
    m_ticks->setInterval(tickMs);
    connect(m_ticks, &QTimer::timeout, this, &CatalogueImportJob::changed);
}

qint64 CatalogueImportJob::done() const
{
    return m_progress ? m_progress->done.load() : 0;
}

qint64 CatalogueImportJob::total() const
{
    return m_progress ? m_progress->total.load() : 0;
}

// The callback stores the counts and returns false once stop is raised, so the import sees the
// request at its next progress call.
JobProgress CatalogueImportJob::progressFor(const std::shared_ptr<Progress>& progress)
{
    return [progress](qint64 done, qint64 total) {
        progress->done = done;
        progress->total = total;
        return !progress->stop.load();
    };
}

void CatalogueImportJob::begin(Stage stage)
{
    m_stage = stage;
    m_failure.clear();
    // Each step gets a new Progress, so a worker still holding the old one cannot move the new
    // step's counts or stop it.
    m_progress = std::make_shared<Progress>();
    m_ticks->start();
    emit changed();
}

void CatalogueImportJob::fail(const QString& message)
{
    m_ticks->stop();
    // A stop raised by cancel turns any failure into cancelled, with no message.
    const bool stopped = m_progress && m_progress->stop.load();
    m_stage = stopped ? Stage::cancelled : Stage::failed;
    m_failure = stopped ? QString() : message;
    emit changed();
}

void CatalogueImportJob::check(const QByteArray& bytes)
{
    begin(Stage::checking);
    const JobProgress progress = progressFor(m_progress);
    m_runner.read<CatalogueImportFile>(
        [bytes, progress](VildoRepository& repository) {
            CatalogueImportFile file = readCatalogueCsv(bytes);
            // A file with no rows never reaches the repository and keeps only its read errors.
            if (file.rows.isEmpty())
                return file;
            if (!ProductsAccess::of(repository.loggedInEmployee()).costs) {
                for (CatalogueImportRow& row : file.rows)
                    row.fields.cost = Money();
            }
            // The true argument makes this a trial run. Its refusals are added after the read
            // errors, then the stable sort puts them all in line order while keeping their order
            // within one line.
            file.errors << repository.importProducts(file.rows, true, progress);
            std::stable_sort(
                file.errors.begin(), file.errors.end(),
                [](const ImportLineError& a, const ImportLineError& b) { return a.line < b.line; });
            return file;
        },
        [this](CatalogueImportFile file) {
            m_ticks->stop();
            m_file = std::move(file);
            m_stage = Stage::checked;
            emit changed();
        },
        [this](const QString& message) { fail(message); });
}

void CatalogueImportJob::save()
{
    // Saving may also follow a cancelled or failed step, but only from a file with rows and no
    // errors.
    if (m_stage != Stage::checked && m_stage != Stage::cancelled && m_stage != Stage::failed)
        return;
    if (m_file.rows.isEmpty() || !m_file.errors.isEmpty())
        return;
    begin(Stage::saving);
    const JobProgress progress = progressFor(m_progress);
    // The rows are copied so the worker never reads m_file while the window may change it.
    const QList<CatalogueImportRow> rows = m_file.rows;
    m_runner.write<QList<ImportLineError>>(
        [rows, progress](VildoRepository& repository) {
            return repository.importProducts(rows, false, progress);
        },
        [this](QList<ImportLineError> refused) {
            m_ticks->stop();
            if (!refused.isEmpty()) {
                // Something changed in the catalogue since the check: nothing was saved.
                m_file.errors = std::move(refused);
                // A refusal sends the stage back to checked with the refusals as the errors, so
                // save() stays blocked until a new check.
                m_stage = Stage::checked;
            } else {
                m_imported = m_file.rows.size();
                m_stage = Stage::saved;
            }
            emit changed();
        },
        [this](const QString& message) { fail(message); });
}

void CatalogueImportJob::cancel()
{
    if (!running())
        return;
    m_progress->stop = true;
    // Not started yet (in place): it never will be.
    if (m_runner.runner().mode() == AsyncRunner::Mode::inPlace) {
        m_runner.drop();
        fail(QString());
    }
}

} // namespace vildo
