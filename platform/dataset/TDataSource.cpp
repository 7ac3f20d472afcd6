/*
 * Carries dataset events to the links and then to the source's own handlers, and keeps the
 * pointers between dataset, source and link matched on both sides. A link turns an event into one
 * virtual call; for deUpdateState it compares with the state it last saw and stays silent when
 * neither open nor editing changed.
 */
#include "TDataSource.h"

#include "TDataSet.h"

#include <algorithm>

TDataLink::~TDataLink()
{
    if (m_dataSource)
        std::erase(m_dataSource->m_links, this);
}

void TDataLink::setDataSource(TDataSource* source)
{
    if (source == m_dataSource)
        return;
    if (m_dataSource)
        std::erase(m_dataSource->m_links, this);
    m_dataSource = source;
    if (m_dataSource)
        m_dataSource->m_links.push_back(this);
    // The state is noted before activeChanged(), so the next deUpdateState reports only what
    // changes after this. The call is made even when active() is the same as before, since the
    // link may now show another dataset.
    m_wasActive = active();
    m_wasEditing = editing();
    activeChanged();
}

TDataSet* TDataLink::dataSet() const
{
    return m_dataSource ? m_dataSource->dataSet() : nullptr;
}

bool TDataLink::active() const
{
    TDataSet* ds = dataSet();
    return ds && ds->active();
}

bool TDataLink::editing() const
{
    TDataSet* ds = dataSet();
    return ds && ds->editing();
}

bool TDataLink::edit()
{
    // The source may decline (AutoEdit off, dataset not browsing), so the answer is read from the
    // dataset afterwards.
    if (m_dataSource && !editing())
        m_dataSource->edit();
    return editing();
}

void TDataLink::dataEvent(TDataEvent event, TField* field, int row)
{
    switch (event) {
    case TDataEvent::deUpdateState: {
        const bool isActive = active();
        const bool isEditing = editing();
        // Opening or closing outranks editing: a close during an edit gives activeChanged() alone,
        // and noting both flags keeps a late editingChanged() from following. Going from edit to
        // insert calls neither.
        if (isActive != m_wasActive) {
            m_wasActive = isActive;
            m_wasEditing = isEditing;
            activeChanged();
        } else if (isEditing != m_wasEditing) {
            m_wasEditing = isEditing;
            editingChanged();
        }
        break;
    }
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
        recordChanged(field);
        break;
    case TDataEvent::deDataSetChange:
        dataSetChanged();
        break;
    case TDataEvent::deDataSetScroll:
        dataSetScrolled();
        break;
    case TDataEvent::deLayoutChange:
        layoutChanged();
        break;
    case TDataEvent::deUpdateRecord:
        updateData();
        break;
    case TDataEvent::deCheckBrowseMode:
        checkBrowseMode();
        break;
    case TDataEvent::deRowInserted:
        rowInserted(row);
        break;
    case TDataEvent::deRowRemoved:
        rowRemoved(row);
        break;
    case TDataEvent::deRowChanged:
        rowChanged(row);
        break;
    }
}

TDataSource::~TDataSource()
{
    // Links outlive the source; with the pointer cleared, their destructors don't reach into its
    // list.
    for (TDataLink* link : m_links)
        link->m_dataSource = nullptr;
    if (m_dataSet)
        m_dataSet->removeDataSource(this);
}

void TDataSource::setDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addDataSource(this);
    const std::vector<TDataLink*> links = m_links;
    for (TDataLink* link : links)
        link->dataEvent(TDataEvent::deUpdateState, nullptr, -1);
}

void TDataSource::edit()
{
    if (AutoEdit && m_dataSet && m_dataSet->state() == TDataSetState::dsBrowse)
        m_dataSet->edit();
}

void TDataSource::dataEvent(TDataEvent event, TField* field, int row)
{
    if (!Enabled)
        return;
    // Links first, so the controls show the change before handlers react to it.
    const std::vector<TDataLink*> links = m_links;
    // A link may attach, detach or destroy others while reacting. The copy keeps the loop valid,
    // and the search compares pointers only, so a link gone meanwhile is skipped without being
    // touched.
    for (TDataLink* link : links)
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            link->dataEvent(event, field, row);
    switch (event) {
    case TDataEvent::deFieldChange:
        if (OnDataChange)
            OnDataChange(this, field);
        break;
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
    case TDataEvent::deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case TDataEvent::deUpdateState:
        if (OnStateChange)
            OnStateChange(this);
        break;
    default:
        break;
    }
}
