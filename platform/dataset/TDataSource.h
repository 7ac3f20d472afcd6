#pragma once
// Connects a dataset to the controls that show it: dataset events become data-change and
// state-change notifications for its links and its own handlers.

#include "TComponent.h"

#include <functional>
#include <vector>

class TDataSet;
class TDataSource;
class TField;

enum class TDataEvent {
    deFieldChange, // a field value written (the field is passed)
    deRecordChange, // the current row's values changed as a whole (edit started)
    deDataSetChange, // rows read again: opened, posted, cancelled, deleted, new row
    deDataSetScroll, // the current row moved (or the dataset learnt it stands at an end)
    deLayoutChange, // fields or columns changed
    deUpdateRecord, // controls must write pending editor text into the row
    deUpdateState, // the state changed (inactive, browse, edit, insert)
    deCheckBrowseMode, // the dataset is about to leave edit or insert state
    deRowInserted, // a row buffer was inserted at the given row
    deRowRemoved, // the row buffer at the given row was removed
    deRowChanged, // stored values of the given row changed under it (a save elsewhere)
};

// A control's link to a data source. Not owned by the source; detaches itself when destroyed.
class TDataLink {
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    void setDataSource(TDataSource* source);
    TDataSource* dataSource() const { return m_dataSource; }
    TDataSet* dataSet() const;
    bool active() const; // the dataset is open
    bool editing() const; // the dataset is in edit or insert state
    // Puts the dataset into edit state through the source (AutoEdit); true when editing then.
    bool edit();

    // Called by the data source.
    void dataEvent(TDataEvent event, TField* field, int row);

protected:
    virtual void activeChanged() {}
    virtual void editingChanged() {}
    virtual void dataSetChanged() {}
    virtual void dataSetScrolled() {}
    virtual void recordChanged(TField* /*field*/) {}
    virtual void layoutChanged() {}
    virtual void updateData() {}
    virtual void checkBrowseMode() {}
    virtual void rowInserted(int /*row*/) {}
    virtual void rowRemoved(int /*row*/) {}
    virtual void rowChanged(int /*row*/) {}

private:
    friend class TDataSource;
    TDataSource* m_dataSource = nullptr;
    bool m_wasActive = false;
    bool m_wasEditing = false;
};

class TDataSource : public TComponent {
public:
    TDataSource() = default;
    ~TDataSource() override;

    TDataSet* dataSet() const { return m_dataSet; }
    void setDataSet(TDataSet* dataSet);
    bool Enabled = true;
    bool AutoEdit = true;

    // (Sender, Field): Field is the field written, or nullptr.
    std::function<void(TDataSource*, TField*)> OnDataChange;
    std::function<void(TDataSource*)> OnStateChange;

    // Starts editing the current row when AutoEdit is on and the dataset is browsing.
    void edit();

    // Called by the dataset.
    void dataEvent(TDataEvent event, TField* field, int row);

private:
    friend class TDataLink;
    TDataSet* m_dataSet = nullptr;
    std::vector<TDataLink*> m_links;
};
