#include "data/services/receipt_service.h"
#include "ui/core/app_theme.h"
#include "ui/core/qt_translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

// The print preview as the shop sees it: Qt's own dialog, in Russian, showing a receipt on its roll.
TEST(PrintPreviewScreenshot, ThePreviewSpeaksRussianAndShowsTheReceiptsRoll)
{
    AppTheme::apply(*qApp); // with the program's style sheet, as the shop sees it
    const QLocale before;
    QTranslator* translator = installQtTranslation();
    ASSERT_NE(translator, nullptr) << "qtbase_ru.qm is missing: install qt6-translations-l10n";

    PrintingService printing;
    ReceiptService receipts(printing);
    ReceiptData receipt{.saleId = 1287,
                        .createdAt = QDateTime(QDate(2024, 11, 14), QTime(18, 42)),
                        .total = Money::fromMinor(45960),
                        .paymentMethod = QStringLiteral("cash"),
                        .changeDue = Money::fromMinor(4040),
                        .shop = {.shopName = QStringLiteral("Ромашка"),
                                 .inn = QStringLiteral("690123456789")},
                        .printer = {.receiptWidthMm = 80}};
    receipt.lines = {{QStringLiteral("Молоко «Простоквашино» 3,2% 930 мл"), 2, Money::fromMinor(8990)},
                     {QStringLiteral("Хлеб «Бородинский» нарезка 400 г"), 1, Money::fromMinor(5490)},
                     {QStringLiteral("Сыр «Российский» весовой"), 0.25, Money::fromMinor(79900)}};
    const PageFormat format =
        ReceiptService::pageFormat(receipt, ReceiptService::requestedFormat(receipt.printer));

    // What printWithDialog opens, shown without waiting on it.
    QPrinter printer(QPrinter::HighResolution);
    QtPrintPlatform::prepare(printer, QStringLiteral("Товарный чек"), format);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Товарный чек"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        QtPrintPlatform::paint(*target, format, [&](const PageFormat& page, QPrinter* onto) {
            return receipts.buildReceipt(receipt, page, onto);
        });
    });
    dialog.resize(900, 700);
    dialog.show();
    QCoreApplication::processEvents();

    // The preview shows the roll cut to the receipt, not the printer's own paper.
    const QSizeF shown = printer.pageLayout().fullRect(QPageLayout::Point).size();
    EXPECT_NEAR(shown.width(), format.width, 0.5);
    EXPECT_NEAR(shown.height(), format.height, 0.5);

    // The preview's tools are icons; what they say is in their tips.
    QStringList tips;
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        tips << button->toolTip();
    EXPECT_TRUE(tips.contains(QStringLiteral("Печать"))) << tips.join(QLatin1Char('|')).toStdString();
    const auto* zoom = dialog.findChild<QComboBox*>();
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+([.,]\\d)?%$")).match(zoom->lineEdit()->text()).hasMatch())
        << zoom->lineEdit()->text().toStdString();
    // The field's digits fit its height: a text field's padding from the theme clipped them to "1 / / %".
    EXPECT_LE(zoom->lineEdit()->sizeHint().height(), zoom->lineEdit()->height());

    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(dialog.grab().save(QDir(folder).filePath(QStringLiteral("print-preview.png"))));

    // The dialog its print button opens, where the printer is chosen.
    QPrintDialog chooser(&printer, &dialog);
    chooser.show();
    QCoreApplication::processEvents();
    QStringList texts;
    for (const QAbstractButton* button : chooser.findChildren<QAbstractButton*>())
        texts << button->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Отмена"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Cancel"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(chooser.grab().save(QDir(folder).filePath(QStringLiteral("print-dialog.png"))));
    chooser.close();
    dialog.close();

    QCoreApplication::removeTranslator(translator);
    delete translator;
    QLocale::setDefault(before);
}

} // namespace
