/*
 * Tests TaxesViewModel's reporting period, its change notifications and the rights check on each
 * call, over a repository fixture whose clock is fixed at 15 March 2026, 01:10.
 */
#include "fixtures/repository_fixture.h"
#include "ui/view_models/taxes_view_model.h"

#include <QFileInfo>
#include <QSignalSpy>

using namespace vildo;

namespace {

class TaxesStateTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<TaxesViewModel> taxes;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        clock->set(QDateTime(QDate(2026, 3, 15), QTime(1, 10)));
        taxes = std::make_unique<TaxesViewModel>(*repo);
    }
};

} // namespace

TEST_F(TaxesStateTest, ThePeriodRunsFromNewYearToNowAndChangesNotify)
{
    // The period starts at midnight on 1 January of the clock's year and ends at the clock's
    // current time.
    EXPECT_EQ(taxes->first(), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(taxes->last(), clock->now());
    actAs(administratorId);
    QSignalSpy spy(taxes.get(), &TaxesViewModel::changed);
    taxes->saveProfile(BusinessForm::ooo, true, TaxRegime::usnIncome);
    taxes->recordContribution(Money::fromMinor(5000000), QStringLiteral("взнос"), clock->now());
    // saveProfile and recordContribution each emit changed once.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(taxes->profile().businessForm, BusinessForm::ooo);
    // The recorded contribution appears in usnIncomeEstimate's contributions.
    EXPECT_EQ(taxes->usnIncomeEstimate().contributions, Money::fromMinor(5000000));

    // A failure passes through as it is and notifies nobody.
    EXPECT_EQ(
        userErrorOf([&] { taxes->savePatent(Money(), QStringLiteral(" "), {}, clock->now(), clock->now()); }),
        QStringLiteral("Назовите патент"));
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(TaxesStateTest, EveryCallNeedsTheTaxRightAsStoredNow)
{
    const qint64 accountant =
        addEmployee(QStringLiteral("Лидия"), QStringLiteral("cashier"), QStringLiteral("view_taxes"));
    actAs(accountant);
    EXPECT_TRUE(taxes->canView());
    EXPECT_EQ(taxes->profile().taxRegime, TaxRegime::none);

    // Permissions are replaced in the table while the accountant stays the actor; each call below
    // must read them again.
    db().run(QStringLiteral("UPDATE employees SET permissions = 'sell' WHERE id = ?"), {accountant});
    const QString refused = QStringLiteral("Недостаточно прав для этого действия");
    const QList<std::function<void()>> calls = {
        [&] { taxes->profile(); },
        [&] { taxes->incomeRegister(); },
        [&] { taxes->calendar(); },
        [&] { taxes->exportKudir(); },
        [&] { taxes->saveProfile(BusinessForm::ip, false, TaxRegime::psn); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(userErrorOf(call), refused);
    // The refused exportKudir left no exports folder under the fixture's data directory.
    EXPECT_FALSE(
        QFileInfo::exists(QDir(dir.path(QStringLiteral("data"))).filePath(QStringLiteral("exports"))));
}
