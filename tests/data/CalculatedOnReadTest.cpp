// A load row's lookup and calculated values are computed when the row is first read, by a
// control or by code, and again whenever the row changes, not for every row when the load list
// opens: a teacher with a very large load opens as fast as the rows can be read. What each row
// shows stays the same.

#include "DataModuleFixture.h"

namespace {

constexpr int kRows = 40;

class CalculatedOnReadTest : public DataModuleFixture {
protected:
    void SetUp() override
    {
        const qint64 teacher = addTeacher(QStringLiteral("Петров Пётр Петрович"));
        for (int i = 0; i < kRows; ++i) {
            const qint64 discipline =
                addDiscipline(QStringLiteral("Дисциплина номер %1 и продолжение").arg(i), 30 + i);
            addLoad(teacher, discipline, i % 7 == 0 ? QVariant() : QVariant(i));
        }
        makeModule();
        ASSERT_EQ(module->Tarvelo->recordCount(), kRows);
        // Records, by the load row's key, every computation that code can observe.
        const auto handler = module->Tarvelo->OnCalcFields;
        module->Tarvelo->OnCalcFields = [this, handler](TDataSet* dataSet) {
            computedKeys.push_back(module->TarveloКод->value().toLongLong());
            handler(dataSet);
        };
        // A re-query, as a move in the teacher list makes one.
        module->Prepod->first();
    }

    qint64 keyAt(int row) const
    {
        return module->Tarvelo->valueAt(row, module->TarveloКод).toLongLong();
    }

    std::vector<qint64> computedKeys;
};

TEST_F(CalculatedOnReadTest, OpeningComputesNoRowAndAReadRowIsComputedOnce)
{
    ASSERT_EQ(module->Tarvelo->recordCount(), kRows);
    EXPECT_TRUE(computedKeys.empty());

    const QVariant remaining = module->TarveloOstaloc->value();
    EXPECT_EQ(computedKeys, std::vector<qint64>{keyAt(0)});
    EXPECT_EQ(module->TarveloOstaloc->value(), remaining);
    EXPECT_EQ(module->TarveloDisciolina->value().toString(),
              QStringLiteral("Дисциплина номер 0 и"));
    EXPECT_EQ(computedKeys.size(), 1u) << "a computed row is not computed again when read again";

    EXPECT_EQ(module->Tarvelo->valueAt(5, module->TarveloPrepod).toString(),
              QStringLiteral("Петров Пётр Петрович"));
    EXPECT_EQ(computedKeys, (std::vector<qint64>{keyAt(0), keyAt(5)}));
}

TEST_F(CalculatedOnReadTest, EveryRowShowsWhatComputingAtOpeningShowed)
{
    for (int row = 0; row < kRows; ++row) {
        const qint64 hours = module->Tarvelo->valueAt(row, module->TarveloTime).toLongLong();
        const qint64 conducted =
            module->Tarvelo->valueAt(row, module->TarveloProvedeno).toLongLong();
        EXPECT_EQ(module->Tarvelo->valueAt(row, module->TarveloOstaloc).toLongLong(),
                  hours - conducted)
            << "row " << row;
        EXPECT_EQ(module->Tarvelo->valueAt(row, module->TarveloDisciolina).toString().size(), 20)
            << "row " << row;
    }
    EXPECT_EQ(computedKeys.size(), size_t(kRows));
}

TEST_F(CalculatedOnReadTest, ARowThatChangesIsComputedAgain)
{
    module->Tarvelo->moveTo(3);
    module->TarveloOstaloc->value();
    computedKeys.clear();

    module->Tarvelo->edit();
    EXPECT_EQ(computedKeys, std::vector<qint64>{keyAt(3)}) << "starting the edit";
    module->TarveloProvedeno->setValue(1);
    EXPECT_EQ(computedKeys.size(), 2u) << "a data field written";
    EXPECT_EQ(module->TarveloOstaloc->value().toLongLong(), 33 - 1);
    module->Tarvelo->post();
    EXPECT_EQ(computedKeys.size(), 3u) << "the row saved";
    EXPECT_EQ(module->Tarvelo->valueAt(3, module->TarveloOstaloc).toLongLong(), 32);

    module->Tarvelo->edit();
    module->TarveloProvedeno->setValue(20);
    module->Tarvelo->cancel();
    EXPECT_EQ(computedKeys.size(), 6u) << "edit, write and cancel each compute the row";
    EXPECT_EQ(module->TarveloOstaloc->value().toLongLong(), 32);
    EXPECT_EQ(module->Tarvelo->valueAt(3, module->TarveloOstaloc).toLongLong(), 32);
}

TEST_F(CalculatedOnReadTest, ANewRowIsComputedWhenItsDataChangesAndTheRowsAfterItStayTheirs)
{
    module->Tarvelo->moveTo(2);
    const qint64 below = module->TarveloOstaloc->value().toLongLong();
    const qint64 belowKey = keyAt(2);
    computedKeys.clear();

    module->Tarvelo->insert();
    // The new row takes the teacher's key at once: a data field written, so it is computed.
    EXPECT_EQ(computedKeys.size(), 1u);
    EXPECT_EQ(module->TarveloPrepod->value().toString(), QStringLiteral("Петров Пётр Петрович"));
    EXPECT_EQ(module->TarveloOstaloc->value().toLongLong(), 0);
    EXPECT_EQ(keyAt(3), belowKey);
    EXPECT_EQ(module->Tarvelo->valueAt(3, module->TarveloOstaloc).toLongLong(), below);

    module->Tarvelo->cancel();
    EXPECT_EQ(module->Tarvelo->recordCount(), kRows);
    EXPECT_EQ(keyAt(2), belowKey);
    EXPECT_EQ(module->Tarvelo->valueAt(2, module->TarveloOstaloc).toLongLong(), below);
}

} // namespace
