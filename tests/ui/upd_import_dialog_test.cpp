/*
 * Tests the UPD import flow from the documents page's import button through to the database. The
 * fixture logs a session in, builds a documents page inside a plain window, and replaces the app's
 * dialog runner and file picker with handlers. As a result no real modal loop or file chooser
 * runs. Each flow test writes a file into the fixture's directory and points the file handler at
 * it. It then clicks the import button and lets a one-shot answer callback drive the dialog, and
 * afterwards checks which dialogs ran and how many rows the tables hold. The screenshot test
 * builds the view model and dialog directly after seeding an earlier import.
 */
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "fixtures/upd_files.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/features/documents/documents_view.h"
#include "ui/features/documents/upd_import_dialog.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/upd_import_view_model.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace vildo;

namespace {

using vildo::test::rub;

class UpdImportDialogTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<SessionViewModel> session;
    std::unique_ptr<QWidget> window;
    DocumentsView* page = nullptr;
    // Object names of every dialog passed to the exec handler, in order; staying empty means no
    // dialog was executed at all.
    QStringList opened;
    // One-shot script for the next executed dialog; when unset, the exec handler rejects the
    // dialog.
    std::function<void(QDialog&)> answer;

    void SetUp() override
    {
        // The base fixture must run first because the repository, clock and directory used below
        // come from it.
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        clock->set(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        inventory = std::make_unique<InventoryViewModel>(*repo);
        session = std::make_unique<SessionViewModel>(*repo);
        session->initialize();
        session->login(QStringLiteral("2793"));
        // Stands in for modal exec: the dialog is shown and settled so its layouts and queued
        // slots have run before the answer inspects it. The return value is whatever result the
        // answer left on the dialog, or rejection.
        Dialogs::setExecHandler([this](QDialog& dialog) {
            opened << dialog.objectName();
            dialog.show();
            settle();
            // std::exchange clears the member before the callback runs, so a dialog opened from
            // inside the answer is rejected instead of replaying the same script.
            if (answer)
                std::exchange(answer, {})(dialog);
            else
                dialog.reject();
            dialog.hide();
            return dialog.result();
        });
    }

    void TearDown() override
    {
        // Both handlers capture this fixture or its strings, so they are cleared before the
        // fixture goes away and cannot reach later tests.
        Dialogs::setExecHandler({});
        Dialogs::setFileHandler({});
        // The window, and with it the page that refers to the session and inventory, is destroyed
        // before those two view models.
        window.reset();
        session.reset();
        inventory.reset();
    }

    // Runs three rounds because handling events can post more events. Deferred deletes are sent
    // explicitly so widgets scheduled with deleteLater are gone before the next check.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    template <typename T = QWidget> static T* child(QWidget* parent, const char* name)
    {
        // A missing child records a failure tagged with its name but still returns nullptr to the
        // caller.
        T* found = parent->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        // The file is written into the fixture's directory; QFile closes when it leaves scope, so
        // the bytes are on disk before the path is returned.
        const QString path = dir.path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void openPage(const QString& filePath)
    {
        // The handler ignores the prompt it is given and always answers with this path, so the
        // import reads this file without any chooser.
        Dialogs::setFileHandler([filePath](const QString&) { return filePath; });
        inventory->load();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        DocumentsView::Hooks hooks;
        // The page's import button is routed to runUpdImport with this fixture's inventory and the
        // clicked widget as owner.
        hooks.importUpd = [this](QWidget* owner) { runUpdImport(*inventory, owner); };
        page = new DocumentsView(*session, *inventory, hooks, window.get());
        layout->addWidget(page);
        window->resize(1366, 768);
        window->show();
        settle();
    }

    qint64 count(const char* table)
    {
        // The table name is concatenated into the SQL, so callers pass only fixed table names.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(table)).toLongLong();
    }

    // A dairy's delivery: milk the shop scans, cheese it knows by another name, sour cream it never had.
    test_upd::File dairy()
    {
        test_upd::File file;
        // The milk's 14-digit gtin differs from the stocked 13-digit barcode only by a leading
        // zero. The cheese is weighed: a fractional quantity in kilograms with an OKEI unit code.
        // The bags carry a different VAT rate from the rest.
        file.lines = {{.name = QStringLiteral("Молоко 3,2% 930мл Простоквашино"), .quantity = 24, .priceKopecks = 6250,
                       .vatPercent = 10, .code = QStringLiteral("МЛК-930"), .gtin = QStringLiteral("04607053470012")},
                      {.name = QStringLiteral("Сыр Российский 50% весовой"), .quantity = 3.418, .priceKopecks = 60000,
                       .vatPercent = 10, .code = QStringLiteral("СР-01"), .unit = QStringLiteral("кг"),
                       .okei = QStringLiteral("166")},
                      {.name = QStringLiteral("Сметана 20% 300 г"), .quantity = 12, .priceKopecks = 8900,
                       .vatPercent = 10, .code = QStringLiteral("СМ-300")},
                      {.name = QStringLiteral("Пакет-майка ПНД"), .quantity = 100, .priceKopecks = 150,
                       .vatPercent = 22, .code = QStringLiteral("П-01")}};
        return file;
    }

    void stockTheShop()
    {
        // Four products: a counterpart for each delivery line except the sour cream, plus a
        // processed cheese that shares its first word with the delivered cheese. Money::fromMinor
        // takes the cost in minor units.
        repo->saveProduct({.name = QStringLiteral("Молоко «Простоквашино» 3,2% 930 мл"),
                           .barcode = QStringLiteral("4607053470012"), .price = rub(95), .cost = rub(68)});
        repo->saveProduct({.name = QStringLiteral("Сыр «Российский» весовой"), .unit = QStringLiteral("кг"),
                           .price = rub(899), .cost = rub(660)});
        repo->saveProduct({.name = QStringLiteral("Сыр плавленый «Дружба» 90 г"), .price = rub(79)});
        repo->saveProduct({.name = QStringLiteral("Пакет-майка большой"), .price = rub(5), .cost = Money::fromMinor(180)});
    }
};

} // namespace

TEST_F(UpdImportDialogTest, ImportButtonTurnsAFileIntoADraftAfterTheMatchesAreConfirmed)
{
    stockTheShop();
    openPage(writeFile(QStringLiteral("upd.xml"), test_upd::bytes(dairy())));
    answer = [&](QDialog& d) {
        auto* save = child<QPushButton>(&d, "updSave");
        auto* lines = child<QTableView>(&d, "updLines");
        // All four delivery lines appear, and the supplier label says the supplier will be added
        // as new.
        EXPECT_EQ(lines->model()->rowCount(), 4);
        EXPECT_EQ(child<QLabel>(&d, "updSupplier")->text(),
                  QStringLiteral("Поставщик: ООО «Молочный двор», ИНН 7705123456, КПП 770501001 — будет добавлен"));
        // The cheese and the bags resemble goods by name: nothing is saved before they are confirmed.
        EXPECT_FALSE(save->isEnabled());
        EXPECT_EQ(child<QLabel>(&d, "updRemaining")->text(), QStringLiteral("Подтвердите товар магазина для строк: 2"));
        // The first line to decide is chosen; the bags become a new product instead.
        auto& dialog = static_cast<UpdImportDialog&>(d);
        // Lines are indexed from zero, so index 3 is the fourth line, the bags.
        dialog.selectLine(3);
        auto* choice = child<QComboBox>(&d, "updProductChoice");
        // The last entry of the product choice creates a new product named after the delivery
        // line.
        EXPECT_EQ(choice->itemText(choice->count() - 1), QStringLiteral("Создать новый товар «Пакет-майка ПНД»"));
        choice->setCurrentIndex(choice->count() - 1);
        // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so the
        // test emits it to reach the dialog's handler.
        emit choice->activated(choice->count() - 1);
        settle();
        // Choosing an outcome for the bags drops the count of undecided lines from 2 to 1.
        // Confirming the remaining suggestion, the cheese, then enables saving.
        EXPECT_EQ(child<QLabel>(&d, "updRemaining")->text(), QStringLiteral("Подтвердите товар магазина для строк: 1"));
        QTest::mouseClick(child<QPushButton>(&d, "updConfirmSuggestions"), Qt::LeftButton);
        settle();
        EXPECT_TRUE(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
    };
    // Counted after stocking and before the click, so the difference covers only what the import
    // creates.
    const qint64 products = count("products");
    QTest::mouseClick(child<QPushButton>(page, "documentsImportUpd"), Qt::LeftButton);
    settle();
    // Exactly one dialog ran, so the import opened no confirmation or error dialog through the
    // exec handler.
    EXPECT_EQ(opened, QStringList{QStringLiteral("updImportDialog")});
    ASSERT_EQ(inventory->documents().size(), 1);
    EXPECT_EQ(inventory->documents().first().status(), DocumentStatus::draft);
    // The sour cream and the bags are new goods.
    EXPECT_EQ(count("products"), products + 2);
    // The saved document is a draft and no stock movement rows are written.
    EXPECT_EQ(count("stock_movements"), 0);
}

TEST_F(UpdImportDialogTest, RefusedFileIsToldWithoutADialogAndWritesNothing)
{
    // A well-formed XML file whose root element is not a UPD document.
    openPage(writeFile(QStringLiteral("price.xml"), QByteArray("<?xml version=\"1.0\"?><Прайс/>")));
    const qint64 before = count("suppliers") + count("products") + count("documents");
    QTest::mouseClick(child<QPushButton>(page, "documentsImportUpd"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(opened.isEmpty());
    // The sum of three table counts is unchanged, so the refused file added no supplier, product
    // or document.
    EXPECT_EQ(count("suppliers") + count("products") + count("documents"), before);
}

TEST_F(UpdImportDialogTest, ScreenshotOfTheMatchingStep)
{
    stockTheShop();
    // An earlier delivery taught the program this dairy's code for the cheese.
    test_upd::File earlier = dairy();
    earlier.number = QStringLiteral("УТ-1398");
    // Only the cheese line, index 1, is kept in the earlier delivery, under a different document
    // number.
    earlier.lines = {earlier.lines[1]};
    {
        // The earlier import is confirmed and saved inside its own scope, so its view model is
        // destroyed before the second import opens.
        UpdImportViewModel first(*repo);
        first.openBytes(test_upd::bytes(earlier), QStringLiteral("earlier.xml"));
        first.confirmSuggestions();
        ASSERT_TRUE(first.save()) << first.error().toStdString();
    }
    test_upd::File file = dairy();
    file.lines.append({.name = QStringLiteral("Кефир 1% 900 г"), .quantity = 18, .priceKopecks = 7150,
                       .vatPercent = 10, .code = QStringLiteral("КФ-900")});
    // A line with no code and no VAT rate at all (nullopt), next to the kefir with a code.
    file.lines.append({.name = QStringLiteral("Творог 9% 200 г (без НДС, от фермы)"), .quantity = 10,
                       .priceKopecks = 11900, .vatPercent = std::nullopt});
    UpdImportViewModel import(*repo);
    import.openBytes(test_upd::bytes(file), QStringLiteral("ON_NSCHFDOPPR_20261214.xml"));
    // The dialog is only built once the view model reports ready; otherwise the error text is
    // printed.
    ASSERT_EQ(import.state(), UpdImportViewModel::State::ready) << import.error().toStdString();
    UpdImportDialog dialog(import);
    dialog.resize(1180, 620);
    dialog.show();
    // Selects the bags line so the picture shows the product choice for a line that needs a
    // decision.
    dialog.selectLine(3);
    settle();
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    // mkpath creates the folder next to the test executable when it is missing.
    QDir().mkpath(folder);
    EXPECT_TRUE(dialog.grab().save(QDir(folder).filePath(QStringLiteral("upd-import-matching.png"))));
}
