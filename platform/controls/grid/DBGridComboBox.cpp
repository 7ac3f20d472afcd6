#include "DBGridComboBox.h"

#include <QAbstractItemView>
#include <QScrollBar>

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
    // The list may be wider than the cell, so that long names show whole.
    view()->setMinimumWidth(view()->sizeHintForColumn(0)
                            + view()->verticalScrollBar()->sizeHint().width());
    QComboBox::showPopup();
}
