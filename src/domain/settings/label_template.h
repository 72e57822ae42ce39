#pragma once
// Domain layer: the layout of price labels and what each label shows.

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

    bool operator==(const LabelTemplate&) const = default;

    // What a real label sheet or roll can have: a label of 20…300 mm a side, up to 25 columns and 25 rows,
    // gaps of 0…20 mm, margins of 0…30 mm, and a sheet no larger than 500 mm either way (A3 and the
    // longest roll pieces fit). Anything past them is a typing slip, and printing it would ask the
    // printer for a page metres wide.
    static constexpr double minSideMm = 20;
    static constexpr double maxSideMm = 300;
    static constexpr int maxColumns = 25;
    static constexpr int maxRows = 25;
    static constexpr double maxGapMm = 20;
    static constexpr double maxMarginMm = 30;
    static constexpr double maxSheetMm = 500;
    static constexpr int maxCopies = 100;

    // The template as printing takes it: a length or count outside its range takes its default, and a
    // sheet that still comes out too large takes the default layout; the flags stay. So whatever the
    // settings hold, the template read from them is printable.
    LabelTemplate printable() const;
    // A length as it is kept: 45 stays 45, 52.5 stays 52.5, 52.27 becomes 52.3 (a dot, one decimal at most).
    static QString lengthText(double mm);
    // The label dialog's fields as typed: lengths read leniently (0 when unreadable), counts as whole
    // numbers (1 when unreadable), copies held within 1 and 100.
    static LabelTemplate fromFields(const QString& width, const QString& height, const QString& columns,
                                    const QString& rows, const QString& gapX, const QString& gapY,
                                    const QString& margin, const QString& startPosition,
                                    const QString& copies, bool showName, bool showPrice, bool showSku,
                                    bool showCode);
    // What saving or printing refuses, as a sentence naming the field and its range; empty when the layout
    // is usable. Start position and copies are not part of it.
    QString dialogError() const;

    // The sheet one page of labels takes, margins included.
    double sheetWidthMm() const;
    double sheetHeightMm() const;
    // Never overflows: a grid past the limits saturates instead of wrapping.
    int slotsPerPage() const;
};

} // namespace vildo
