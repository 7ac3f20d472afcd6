#pragma once
// The data grid's cell editor for text and numbers, and the drawing of its cells with the grid's
// lines. Keys pressed in an editor go to the grid's key handling before the editor sees them.
// The pick-list and lookup editors derive from this one.

#include <QStyledItemDelegate>

class DBGridCellEditor;
class DBGridKeys;
class QLineEdit;
class TDBGrid;
class TField;

class DBGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The grid owns the delegate; its cell editor and keys live as long as the grid.
    DBGridDelegate(TDBGrid& grid, DBGridCellEditor& editor, DBGridKeys& keys);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // Shows the cell's text, unless the user has changed the editor's text.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Writes the editor's text into the field; throws the field's error for a bad value.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Whether keys type text into the editor (a lookup list takes none).
    virtual bool typesText() const { return true; }
    virtual bool hasDropDown() const { return false; }
    // Opens the editor's drop-down list; false when it has none.
    virtual bool showDropDown(QWidget* editor) const;
    virtual void selectAll(QWidget* editor) const;

    // Whether a printable character may be typed into a field: a number takes only its own.
    static bool isValidChar(const TField* field, QChar c);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

    DBGridCellEditor& cellEditor() const { return m_editor; }
    // The cell editor's canModify(), showing the error when starting the edit fails.
    bool canEditModify() const;
    // Limits the text to the field's size and tells the grid when the user changes it.
    void prepareLineEdit(QLineEdit* edit, const QModelIndex& index) const;
    void textEdited(QLineEdit* edit) const;
    // Sets the text only when it differs, so that the cursor stays where the user put it.
    static void setLineText(QLineEdit* edit, const QString& text);

private:
    TDBGrid& m_grid;
    DBGridCellEditor& m_editor;
    DBGridKeys& m_keys;
};
