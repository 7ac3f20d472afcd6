#pragma once
// The drop-down cell editor of a data grid: a combo box that says when its list is about to
// open, so that a lookup list can be read anew from its dataset.

#include <QComboBox>

class DBGridComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int VisibleEntries = 7;

    explicit DBGridComboBox(QWidget* parent = nullptr);
    void showPopup() override;

signals:
    void popupAboutToShow();
};
