/*
 * Answers activation, editing, data, scroll and record notifications alike with updateButtons(),
 * which gets no hint of what has changed.
 */
#include "DBNavigatorLink.h"

#include "TDBNavigator.h"

void DBNavigatorLink::activeChanged()
{
    m_navigator.updateButtons();
}

void DBNavigatorLink::editingChanged()
{
    m_navigator.updateButtons();
}

void DBNavigatorLink::dataSetChanged()
{
    m_navigator.updateButtons();
}

void DBNavigatorLink::dataSetScrolled()
{
    m_navigator.updateButtons();
}

void DBNavigatorLink::recordChanged(TField*)
{
    m_navigator.updateButtons();
}
