#include "core/local_times.h"

#include <gtest/gtest.h>

#include <ctime>

namespace vildo {
namespace {

// Sets a zone for one test and puts the fixed test zone back afterwards.
class ZoneTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        m_saved = qgetenv("TZ");
        qputenv("TZ", GetParam());
        tzset();
    }
    void TearDown() override
    {
        qputenv("TZ", m_saved);
        tzset();
    }

private:
    QByteArray m_saved;
};

// The cached offset must give what the system gives, also across a change to summer time and back and in
// a zone whose offset is not whole hours; the moments go backwards too, so the cache is left and re-entered.
TEST_P(ZoneTest, LocalTimesAgreeWithTheSystemAroundTheYear)
{
    LocalTimes localTimes;
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (const int direction : {1, -1}) {
        for (qint64 step = 0; step < 2 * 24 * 365; ++step) {
            const qint64 minutes = direction > 0 ? step * 263 / 2 : (2 * 24 * 365 - step) * 263 / 2;
            const QDateTime moment = start.addSecs(minutes * 60 + 7);
            const QDateTime expected = moment.toLocalTime();
            const QDateTime local = localTimes.local(moment);
            ASSERT_EQ(local, moment);
            ASSERT_EQ(local.date(), expected.date()) << moment.toString(Qt::ISODate).toStdString();
            ASSERT_EQ(local.time(), expected.time()) << moment.toString(Qt::ISODate).toStdString();
            ASSERT_EQ(localTimes.wallClock(moment).time(), expected.time());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneTest,
                         ::testing::Values("MSK-3", "CET-1CEST,M3.5.0,M10.5.0/3", "NPT-5:45", "UTC0"));

} // namespace
} // namespace vildo
