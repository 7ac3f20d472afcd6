/*
 * Closes the datasets while the module's other components still exist, since closing notifies
 * attached sources, and finds components by name without regard to case.
 */
#include "TDataModule.h"

#include "TDataSet.h"

TDataModule::~TDataModule()
{
    for (TComponent* component : m_order)
        if (auto* dataSet = dynamic_cast<TDataSet*>(component))
            dataSet->close();
    while (!m_owned.empty())
        m_owned.pop_back();
}

TComponent* TDataModule::findComponent(const QString& name) const
{
    for (TComponent* component : m_order)
        if (component->name().compare(name, Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}
