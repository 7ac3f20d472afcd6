#include "DBGridComboBox.h"

DBGridComboBox::DBGridComboBox(QWidget* parent) : QComboBox(parent)
{
    setFrame(false);
    setMaxVisibleItems(VisibleEntries);
    setInsertPolicy(QComboBox::NoInsert);
}

void DBGridComboBox::showPopup()
{
    emit popupAboutToShow();
    QComboBox::showPopup();
}
