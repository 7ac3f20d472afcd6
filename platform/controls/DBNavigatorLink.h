#pragma once
// The navigator's link to its data source: every notification sets the buttons' enabling anew.

#include "TDataSource.h"

class TDBNavigator;

class DBNavigatorLink : public TDataLink {
public:
    explicit DBNavigatorLink(TDBNavigator& navigator) : m_navigator(navigator) {}

protected:
    void activeChanged() override;
    void editingChanged() override;
    void dataSetChanged() override;
    void dataSetScrolled() override;
    void recordChanged(TField* field) override;

private:
    TDBNavigator& m_navigator;
};
