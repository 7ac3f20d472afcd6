#pragma once
// A field of a dataset: a column of its result (data), a value found in another dataset (lookup),
// or a value computed by the dataset's calculate event (calculated).

#include "FieldType.h"
#include "TComponent.h"

#include <QString>
#include <QVariant>

class TDataSet;

enum class TFieldKind { fkData, fkLookup, fkCalculated };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TField : public TComponent {
public:
    explicit TField(TFieldType dataType);
    ~TField() override;

    // Stored settings.
    QString FieldName;
    QString DisplayLabel;
    TFieldKind FieldKind = TFieldKind::fkData;
    bool ReadOnly = false;
    int Size = 0;
    TAlignment Alignment = TAlignment::taLeftJustify;
    // Lookup settings.
    QString KeyFields;
    TDataSet* LookupDataSet = nullptr;
    QString LookupKeyFields;
    QString LookupResultField;

    // Adds the field to the dataset's fields (in call order) or removes it (nullptr).
    void setDataSet(TDataSet* dataSet);
    TDataSet* dataSet() const { return m_dataSet; }

    TFieldType dataType() const { return m_dataType; }
    QString displayName() const { return DisplayLabel.isEmpty() ? FieldName : DisplayLabel; }
    // Characters the grid reserves for the field: 10 for integers, the size for text.
    virtual int displayWidth() const;
    bool isIntegerField() const { return isIntegerType(m_dataType); }
    // Whether a user may change the value: not read-only, not calculated, dataset modifiable.
    bool canModify() const;

    // The value in the current row (the row being calculated while calculating).
    QVariant value() const;
    bool isNull() const { return value().isNull(); }
    // 0 for an empty value; throws EDatabaseError when the value is not an integer.
    int asInteger() const;
    QString asString() const;
    // Writes into the current row, which must be in edit or insert state. Raises the
    // field-change notification and, for a data field, recomputes the row's calculated values.
    // Throws "Field '%s' cannot be modified" for a read-only field.
    void setValue(const QVariant& value);
    // Parses user text (integer fields refuse non-integers and values out of range) and writes it.
    virtual void setText(const QString& text);
    void clear() { setValue(QVariant()); }

    // Converts a value to what the field stores (text cut to size, integers range-checked).
    // Throws EDatabaseError when it does not fit.
    virtual QVariant convert(const QVariant& value) const;

    // Position of the field's value in a row buffer of the dataset.
    int bufferIndex() const { return m_bufferIndex; }
    void setBufferIndex(int index) { m_bufferIndex = index; }
    // For a data field: the column of the current result it reads, -1 while unbound.
    int columnIndex() const { return m_columnIndex; }
    void setColumnIndex(int index) { m_columnIndex = index; }

protected:
    TDataSet* m_dataSet = nullptr;

private:
    TFieldType m_dataType;
    int m_bufferIndex = -1;
    int m_columnIndex = -1;
};

class TIntegerField : public TField {
public:
    explicit TIntegerField(TFieldType dataType = TFieldType::ftInteger);
    void setText(const QString& text) override;
    QVariant convert(const QVariant& value) const override;
    qint64 minValue() const;
    qint64 maxValue() const;
};

class TAutoIncField : public TIntegerField {
public:
    TAutoIncField();
};

class TLargeintField : public TField {
public:
    TLargeintField();
    int displayWidth() const override { return 15; }
    QVariant convert(const QVariant& value) const override;
};

class TFloatField : public TField {
public:
    TFloatField();
    QVariant convert(const QVariant& value) const override;
};

// 8-bit text in the ANSI code page, cut to Size characters (20 unless stored otherwise).
class TStringField : public TField {
public:
    TStringField();
    QVariant convert(const QVariant& value) const override;
};

// Unicode text of at most Size characters, never split inside a character; an empty text is null.
class TWideStringField : public TField {
public:
    explicit TWideStringField(TFieldType dataType = TFieldType::ftWideString);
    QVariant convert(const QVariant& value) const override;
};

class TWideMemoField : public TWideStringField {
public:
    TWideMemoField();
};
