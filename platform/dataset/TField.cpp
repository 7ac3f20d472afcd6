/*
 * Fields keep no value of their own: reading and writing go through the dataset, and a field
 * without one reads as null and refuses writes. setValue() passes the value on as given; convert()
 * holds the rules of each type. There, numbers that don't fit raise EDatabaseError, while texts
 * that are too long are cut.
 */
#include "TField.h"

#include "AnsiCodec.h"
#include "Exception.h"
#include "TDataSet.h"

#include <limits>

namespace {

EDatabaseError notAnIntegerError(const QString& text)
{
    return EDatabaseError(QStringLiteral("«%1» — не целое число").arg(text));
}

// The value as a 64-bit integer; throws when it is not one.
qint64 integerValue(const QVariant& value)
{
    // Callers deal with null first, so a failure here means a value that is present but
    // unreadable, such as "abc".
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok)
        throw notAnIntegerError(value.toString());
    return n;
}

} // namespace

TField::TField(TFieldType dataType) : m_dataType(dataType) {}

TField::~TField()
{
    setDataSet(nullptr);
}

void TField::setDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // removeField() runs while m_dataSet still names the old dataset, addField() once it names the
    // new one.
    if (m_dataSet)
        m_dataSet->removeField(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addField(this);
}

int TField::displayWidth() const
{
    return Size > 0 ? Size : 10;
}

bool TField::canModify() const
{
    // Lookup and calculated fields are never modifiable, whatever ReadOnly says, because their
    // kind is not fkData.
    return !ReadOnly && FieldKind == TFieldKind::fkData && m_dataSet && m_dataSet->canModify();
}

QVariant TField::value() const
{
    return m_dataSet ? m_dataSet->fieldValue(this) : QVariant();
}

int TField::asInteger() const
{
    const QVariant v = value();
    // Null reads as 0; a caller that must tell the two apart needs value().
    if (v.isNull())
        return 0;
    const qint64 n = integerValue(v);
    // Compared in 64 bits before narrowing: 3000000000 is a valid qint64 but would not survive the
    // cast, so it raises the same error as a text that is no number.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw notAnIntegerError(v.toString());
    return static_cast<int>(n);
}

QString TField::asString() const
{
    const QVariant v = value();
    return v.isNull() ? QString() : v.toString();
}

void TField::setValue(const QVariant& value)
{
    if (!m_dataSet)
        throw EDatabaseError(
            QStringLiteral("Поле «%1» не связано с набором данных").arg(displayName()));
    m_dataSet->setFieldValue(this, value);
}

void TField::setText(const QString& text)
{
    setValue(text);
}

QVariant TField::convert(const QVariant& value) const
{
    return value;
}

TIntegerField::TIntegerField(TFieldType dataType) : TField(dataType)
{
    Alignment = TAlignment::taRightJustify;
}

qint64 TIntegerField::minValue() const
{
    // ftShortint starts at -128 and ftSmallint at -32768; other types, ftAutoInc among them, get
    // the 32-bit range. maxValue() must branch the same way.
    switch (dataType()) {
    case TFieldType::ftShortint:
        return std::numeric_limits<qint8>::min();
    case TFieldType::ftSmallint:
        return std::numeric_limits<qint16>::min();
    default:
        return std::numeric_limits<qint32>::min();
    }
}

qint64 TIntegerField::maxValue() const
{
    switch (dataType()) {
    case TFieldType::ftShortint:
        return std::numeric_limits<qint8>::max();
    case TFieldType::ftSmallint:
        return std::numeric_limits<qint16>::max();
    default:
        return std::numeric_limits<qint32>::max();
    }
}

void TIntegerField::setText(const QString& text)
{
    // Blank text clears the field to null, and " 42 " gives 42. Only the form is checked here; the
    // range is left to convert().
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        setValue(QVariant());
        return;
    }
    bool ok = false;
    const qint64 n = trimmed.toLongLong(&ok);
    if (!ok)
        throw notAnIntegerError(text);
    setValue(n);
}

QVariant TIntegerField::convert(const QVariant& value) const
{
    if (value.isNull())
        return QVariant();
    const qint64 n = integerValue(value);
    // The limits follow the field's type: 40000 in an ftSmallint field exceeds 32767 and raises
    // the error, though it would pass in a 32-bit one.
    if (n < minValue() || n > maxValue())
        throw EDatabaseError(
            QStringLiteral("%1 — недопустимое значение поля «%2»: допустимы числа от %3 до %4")
                .arg(n)
                .arg(displayName())
                .arg(minValue())
                .arg(maxValue()));
    return n;
}

TAutoIncField::TAutoIncField() : TIntegerField(TFieldType::ftAutoInc) {}

TLargeintField::TLargeintField() : TField(TFieldType::ftLargeint)
{
    Alignment = TAlignment::taRightJustify;
}

QVariant TLargeintField::convert(const QVariant& value) const
{
    // No range check is needed, as integerValue() already yields the full 64-bit type.
    return value.isNull() ? QVariant() : QVariant(integerValue(value));
}

TFloatField::TFloatField() : TField(TFieldType::ftFloat)
{
    Alignment = TAlignment::taRightJustify;
}

QVariant TFloatField::convert(const QVariant& value) const
{
    if (value.isNull())
        return QVariant();
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("«%1» — не число").arg(value.toString()));
    return d;
}

TStringField::TStringField() : TField(TFieldType::ftString)
{
    Size = 20;
}

QVariant TStringField::convert(const QVariant& value) const
{
    if (value.isNull())
        return QVariant();
    // Size limits the encoded bytes, not the characters of the QString, so the cut has to come
    // between encoding and decoding.
    return AnsiCodec::decode(AnsiCodec::encode(value.toString()).left(Size));
}

TWideStringField::TWideStringField(TFieldType dataType) : TField(dataType) {}

QVariant TWideStringField::convert(const QVariant& value) const
{
    if (value.isNull())
        return QVariant();
    const QString text = value.toString();
    if (text.isEmpty())
        return QVariant(); // an empty text is no value
    // A Size of 0 or less means no limit. With Size 5, four letters followed by an emoji take 6
    // units; the unit at index 4 is the emoji's first half, so only the four letters are kept.
    if (Size <= 0 || text.size() <= Size)
        return text;
    // Cut at a whole character: a character outside the BMP is two UTF-16 units.
    return text.left(text.at(Size - 1).isHighSurrogate() ? Size - 1 : Size);
}

// Shares the wide string rules, so an empty memo becomes null too.
TWideMemoField::TWideMemoField() : TWideStringField(TFieldType::ftWideMemo) {}
