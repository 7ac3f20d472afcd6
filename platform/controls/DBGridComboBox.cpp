#include "DBGridComboBox.h"

DBGridComboBox::DBGridComboBox(QWidget* parent) : QComboBox(parent)
{
    setFrame(false);
    setMaxVisibleItems(VisibleEntries);
    // Styles that drop a list of all entries for a non-editable combo box would ignore the limit.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setInsertPolicy(QComboBox::NoInsert);
}

void DBGridComboBox::showPopup()
{
    emit popupAboutToShow();
    QComboBox::showPopup();
}
