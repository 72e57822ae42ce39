#pragma once

#include "domain/models/models.h"
#include "domain/models/shift_report.h"

#include <QDateTime>
#include <QObject>

#include <optional>

namespace vildo {

class VildoRepository;

// Who is logged in and whether his shift is open. The only place that logs employees in and out.
class SessionViewModel : public QObject
{
    Q_OBJECT

public:
    explicit SessionViewModel(VildoRepository& repository, QObject* parent = nullptr);

    const std::optional<Employee>& employee() const { return m_employee; }
    bool loading() const { return m_loading; }
    bool shiftOpen() const { return m_shiftOpen; }

    void initialize();
    // A failure propagates unchanged and notifies nobody; only the lock-out below is read again.
    void login(const QString& pin);
    // Whole seconds until PINs are taken again after too many wrong ones; 0 when they are taken now.
    // Counted on the repository's clock, so the login screen's countdown follows it.
    qint64 lockoutSecondsLeft() const;
    void logout();
    void openShift();
    ShiftReport closeShift(const QString& comment, Money countedCash);
    // Computed afresh on every call; absent without a logged-in employee or an open shift.
    std::optional<ShiftReport> currentShiftReport() const;

signals:
    void changed();

private:
    VildoRepository& m_repository;
    std::optional<Employee> m_employee;
    bool m_loading = true;
    bool m_shiftOpen = false;
    QDateTime m_lockedUntil;

    void readLockout();
};

} // namespace vildo
