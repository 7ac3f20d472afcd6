#pragma once
// The data module: the connection, the three queries with their fields and data sources, and
// the rules that tie them together (the load rows follow the current teacher; each load row shows
// its discipline's and teacher's names and its remaining hours).

#include "OthersChange.h"
#include "TADOConnection.h"
#include "TADOQuery.h"
#include "TDataModule.h"
#include "TDataSource.h"
#include "TField.h"

#include <memory>
#include <optional>

class ListFingerprint;
class OthersChangesFollower;

// The period whose load rows the load list shows: one year or every year, one semester or both.
struct LoadPeriod {
    std::optional<int> year; // none: every year
    std::optional<int> semester; // none: both semesters

    bool operator==(const LoadPeriod&) const = default;
};

// The lists the data module holds that may no longer show what is stored.
struct StaleLists {
    bool disciplines = false;
    bool teachers = false;
    bool loads = false;

    bool any() const { return disciplines || teachers || loads; }
    static StaleLists all() { return {true, true, true}; }
    bool operator==(const StaleLists&) const = default;
};

class TDataModule2 : public TDataModule {
public:
    TDataModule2();
    ~TDataModule2() override;
    void readStoredForm() override;

    TDataSource* Tarvelo_DS = nullptr;
    TADOConnection* ADOConnection1 = nullptr;
    TADOQuery* Tarvelo = nullptr;
    TDataSource* Disciplina_DS = nullptr;
    TADOQuery* Disciplina = nullptr;
    TADOQuery* Prepod = nullptr;
    TDataSource* Prepod_DS = nullptr;
    TStringField* TarveloDisciolina = nullptr;
    TAutoIncField* TarveloКод = nullptr;
    TIntegerField* TarveloГод = nullptr;
    TIntegerField* TarveloСеместр = nullptr;
    TIntegerField* TarveloДисциплина = nullptr;
    TIntegerField* TarveloПреподаватель = nullptr;
    TIntegerField* TarveloProvedeno = nullptr;
    TIntegerField* TarveloTime = nullptr;
    TStringField* TarveloPrepod = nullptr;
    TIntegerField* TarveloOstaloc = nullptr;
    TAutoIncField* PrepodКод = nullptr;
    TWideStringField* PrepodФИО = nullptr;

    // Re-queries the load rows for the current teacher on every change of the teacher source.
    void Prepod_DSDataChange(TDataSource* Sender, TField* Field);
    // Remaining hours of a load row: hours less conducted hours, an empty value counting as 0.
    void TarveloCalcFields(TDataSet* DataSet);
    // A new load row belongs to the current teacher from the moment it is started, and to the
    // year and semester the load list shows.
    void TarveloNewRecord(TDataSet* DataSet);
    // Before the current teacher changes: the load row in hand is saved, or, when it cannot be,
    // the error stops the change and the row stays in hand with what was typed.
    void PrepodBeforeScroll(TDataSet* DataSet);

    // Saves a changed load row in hand (an untouched one is dropped); throws when it cannot.
    void saveLoadRowInHand();
    // Posts every changed row in hand (load, discipline, teacher) and drops untouched new rows,
    // so that what is printed or copied holds what was typed. Throws the first failure.
    void postPendingChanges();

    // Lists the teachers whose names hold `part`, in any case, and the first one's load rows.
    // On a server the load rows of the teacher that the list shown now finds first go along with
    // the search (ReadAlong): a search from a list that holds every teacher found waits for one
    // answer. The rows in hand must be saved first.
    void findTeachers(const QString& part);

    // Lists the current teacher's load rows of `period` alone. The load row in hand is saved
    // first; when it cannot be, the error is thrown and the list stays as it was.
    void setLoadPeriod(const LoadPeriod& period);
    const LoadPeriod& loadPeriod() const { return m_loadPeriod; }

    // The lists that other copies' `changes` concern; a row in hand whose stored row they may
    // have changed is marked so (TDataSet::storedRowMovedOn).
    StaleLists listsChangedBy(const std::vector<OthersChange>& changes);
    // `stale` without the teacher and discipline lists whose tables are as they were when the
    // lists were last read (ListFingerprint), told without waiting for a busy file: a burst of
    // changes to load rows reads the load list alone.
    StaleLists withoutUnchangedLists(StaleLists stale);
    // Reads the `stale` lists anew as stored now, each keeping its current row by key. A row in
    // hand is never touched: a list being edited is left as it is, and so is the teacher list
    // while a load row is in hand (a new current teacher would have to save it). With
    // `waitForFile` false a list that another program's write keeps from being read is left
    // too. Returns the lists left; throws the first other failure, after trying every list.
    StaleLists refreshLists(StaleLists stale, bool waitForFile);
    // "Обновить": every list read anew as above, waiting for a busy database as any action does.
    void refreshShownLists();

private:
    // The load statement's lines for a teacher's key and the period (the three fixed lines
    // alone without a key).
    QStringList loadStatement(const QVariant& teacherKey) const;
    // The teacher shown first whose name holds `part` as a search for it finds it, if any.
    std::optional<qint64> firstShownTeacherWith(const QString& part) const;

    LoadPeriod m_loadPeriod;
    std::unique_ptr<ListFingerprint> m_teacherRows;
    std::unique_ptr<ListFingerprint> m_disciplineRows;
    // How many times the load list has been read for the current teacher's key; a re-read of
    // the teacher list reads it too, and then it is not read again.
    unsigned m_loadReads = 0;
    std::unique_ptr<OthersChangesFollower> m_follower;
};

extern TDataModule2* DataModule2;
