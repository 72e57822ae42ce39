#pragma once
// Screens layer: telling a barcode scanner's keys from a person's.

#include <QString>

#include <optional>

class QKeyEvent;

namespace vildo {

// A scanner types its code as a fast run of keys closed by Enter. Fed every key press in order, this says
// when Enter closes such a run. Pauses are read from the keys' own timestamps, so a busy page does not make
// typing look fast; a held key repeats as fast as a scanner, so a repeat is never part of a run.
class ScanRun
{
public:
    // The longest pause between two keys of one scan.
    static constexpr quint64 gapMs = 50;
    // A shorter fast run is a quick typist, not a scanner.
    static constexpr int minLength = 6;

    // The code when this key is the Enter that closes a scan; the run is forgotten at every Enter.
    std::optional<QString> feed(const QKeyEvent& event);
    // Whether this key, not yet fed, would begin a new run rather than continue the current one.
    bool startsRun(const QKeyEvent& event) const;
    void forget();
    const QString& run() const { return m_run; }

private:
    bool quick(const QKeyEvent& event) const;

    // The characters of the latest run of keys without a pause, and when its last key came.
    QString m_run;
    quint64 m_lastKeyAt = 0;
};

} // namespace vildo
