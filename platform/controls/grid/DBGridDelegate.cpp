/*
 * Builds the line editor for a cell, moves text between it and the model, and paints cells with
 * their grid lines. Keys pressed in the editor pass through eventFilter() to the shared key
 * handling, which refuses bad characters and starts the row's edit before the text changes.
 * Changes that bypass the keys reach textEdited(), which starts the edit itself. Both routes rely
 * on the cell editor's modified flag, which keeps setEditorData() from overwriting what the user
 * typed.
 */
#include "DBGridDelegate.h"

#include <QComboBox>

#include "DBGridCellEditor.h"
#include "DBGridCellPainter.h"
#include "DBGridKeys.h"
#include "DBGridModel.h"
#include "ErrorDisplay.h"
#include "TDBGrid.h"
#include "TDataSet.h"
#include "TField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

DBGridDelegate::DBGridDelegate(TDBGrid& grid, DBGridCellEditor& editor, DBGridKeys& keys)
    : QStyledItemDelegate(&grid), m_grid(grid), m_editor(editor), m_keys(keys)
{}

QWidget* DBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const
{
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    prepareLineEdit(edit, index);
    return edit;
}

void DBGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The view calls this again when the model reports changed data, which can happen while the
    // user is still typing.
    if (m_editor.modified())
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        setLineText(edit, index.data(Qt::EditRole).toString());
}

void DBGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

void DBGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

void DBGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // Text that the cell painter can't handle falls back to Qt's slower but complete item drawing.
    if (DBGridCellPainter::canPaint(text)) {
        const QVariant alignment = index.data(Qt::TextAlignmentRole);
        DBGridCellPainter::paint(*painter, option, text,
                                 alignment.isValid() ? alignment.value<Qt::Alignment>()
                                                     : option.displayAlignment);
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
    const TDBGridOptions options = m_grid.options();
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    // QRect's right and bottom edges lie inside the rectangle, so the lines take the cell's last
    // pixel column and row.
    const QRect& r = option.rect;
    if (options.contains(TDBGridOption::dgColLines))
        painter->drawLine(r.topRight(), r.bottomRight());
    if (options.contains(TDBGridOption::dgRowLines))
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}

bool DBGridDelegate::showDropDown(QWidget* editor) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return false;
    combo->showPopup();
    return true;
}

void DBGridDelegate::selectAll(QWidget* editor) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->selectAll();
}

bool DBGridDelegate::isValidChar(const TField* field, QChar c)
{
    // Characters are judged one by one, not by their order. "1e-3" can be typed whole into an
    // ftFloat field, while an integer field refuses the "e" but takes the other three.
    const bool digitOrSign = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                             || c == QLatin1Char('+') || c == QLatin1Char('-');
    if (field->isIntegerField() || field->dataType() == TFieldType::ftLargeint)
        return digitOrSign;
    if (field->dataType() == TFieldType::ftFloat)
        return digitOrSign || c == QLatin1Char('.') || c == QLatin1Char('e')
               || c == QLatin1Char('E');
    return true;
}

bool DBGridDelegate::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The base filter is not called, so Qt's own commit or close on Tab, Enter, Esc and loss of
    // focus does not take place here.
    return m_keys.editorKeyPress(*static_cast<QKeyEvent*>(event), *this);
}

bool DBGridDelegate::canEditModify() const
{
    // Stays false when starting the edit throws, so a failed start counts as a refusal.
    bool canModify = false;
    ErrorDisplay::guard([&] { canModify = m_editor.canModify(); });
    return canModify;
}

void DBGridDelegate::prepareLineEdit(QLineEdit* edit, const QModelIndex& index) const
{
    const TField* field = m_editor.model().editField(index.column());
    // Numbers get no length limit from Size, and neither does a column without a field.
    const bool text = field && !field->isIntegerField()
                      && field->dataType() != TFieldType::ftLargeint
                      && field->dataType() != TFieldType::ftFloat;
    if (text && field->Size > 0)
        edit->setMaxLength(field->Size);
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { textEdited(edit); });
}

void DBGridDelegate::textEdited(QLineEdit* edit) const
{
    // A change that came past the keys (a paste by mouse or menu, a drop) must first put the row
    // into edit mode like a typed one; starting the edit shows the field's value again.
    if (const TDataSet* dataSet = m_editor.dataSet(); dataSet && !dataSet->editing()) {
        // The text is copied first because canEditModify() may replace it in the editor.
        const QString text = edit->text();
        if (!canEditModify()) {
            m_editor.reload();
            return;
        }
        // Setting text from code emits no textEdited signal, so this does not call back into this
        // method.
        setLineText(edit, text);
    }
    m_editor.setModified();
}

void DBGridDelegate::setLineText(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}
