#pragma once
// Output services layer: the layout of price labels and what each label shows.

#include <QMap>
#include <QString>

namespace vildo {

// All lengths in millimetres. Stored in the settings between uses, except the start position and the
// number of copies, which start at 1 each time.
struct LabelTemplate
{
    double width = 45;
    double height = 60;
    int labelColumns = 1;
    int labelRows = 1;
    double gapX = 2;
    double gapY = 2;
    double margin = 2;
    int startPosition = 1;
    int copies = 1;
    bool showName = true;
    bool showPrice = true;
    bool showSku = true;
    bool showCode = true;

    // Missing keys take the defaults above; a flag is off only when stored as "0".
    static LabelTemplate fromSettings(const QMap<QString, QString>& settings);
    // The eleven "label_*" keys: lengths as 45 or 52.5 (one decimal at most), counts whole, flags "1"/"0".
    QMap<QString, QString> toSettings() const;
    // The label dialog's fields as typed: lengths read leniently (0 when unreadable), counts as whole
    // numbers (1 when unreadable), copies held within 1 and 100.
    static LabelTemplate fromFields(const QString& width, const QString& height, const QString& columns,
                                    const QString& rows, const QString& gapX, const QString& gapY,
                                    const QString& margin, const QString& startPosition,
                                    const QString& copies, bool showName, bool showPrice, bool showSku,
                                    bool showCode);
    // What the dialog refuses before printing, as a sentence; empty when the template is usable.
    QString dialogError() const;

    int slotsPerPage() const { return labelColumns * labelRows; }
};

} // namespace vildo
