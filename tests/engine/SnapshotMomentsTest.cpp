// A snapshot read again after finish() sees a new moment: what others committed since shows, on
// the connection kept open (the totals window reads so each time it reads again). That nothing
// committed shows inside one moment is PostgresSnapshotTest's; a file's writer waits for it.

#include "BothEnginesFixture.h"
#include "Engine.h"
#include "EngineSnapshot.h"

namespace {

class SnapshotMomentsTest : public BothEnginesFixture,
                            public ::testing::WithParamInterface<EngineKind> {
protected:
    SnapshotMomentsTest() : BothEnginesFixture(GetParam()) {}

    static qint64 scalar(EngineSnapshot& snapshot, const QString& select)
    {
        const std::unique_ptr<EngineStatement> statement = snapshot.prepare(select);
        EXPECT_TRUE(statement->step());
        RowValues row;
        statement->readRow(row);
        statement->reset();
        return row.at(0).toLongLong();
    }
    static qint64 teachers(EngineSnapshot& snapshot)
    {
        return scalar(snapshot, QStringLiteral("SELECT count(*) FROM Преподаватель"));
    }
    void addTeacher()
    {
        m_db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES('Новикова Ольга')"));
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, SnapshotMomentsTest,
                         ::testing::Values(EngineKind::Sqlite, EngineKind::Postgresql),
                         [](const auto& info) {
                             return info.param == EngineKind::Sqlite ? "Sqlite" : "Postgresql";
                         });

TEST_P(SnapshotMomentsTest, AReadAfterFinishSeesANewMomentOnTheSameConnection)
{
    m_connection.open();
    const std::unique_ptr<EngineSnapshot> snapshot = m_connection.engine()->snapshot();
    const qint64 before = teachers(*snapshot);
    const QString backend = QStringLiteral("SELECT pg_backend_pid()");
    const bool server = m_kind == EngineKind::Postgresql;
    const qint64 firstBackend = server ? scalar(*snapshot, backend) : 0;
    snapshot->finish();

    addTeacher();
    EXPECT_EQ(teachers(*snapshot), before + 1) << "the next moment missed the commit";
    if (server) {
        EXPECT_EQ(scalar(*snapshot, backend), firstBackend) << "a new connection per moment";
    }
    snapshot->finish();
}

} // namespace
