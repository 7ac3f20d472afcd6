/*
 * Sorts a variant by its stored type into the few kinds an engine can bind, and reads whole
 * numbers as signed 64-bit values.
 */
#include "BoundValue.h"

BoundKind kindOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return BoundKind::null;
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return BoundKind::integer;
    case QMetaType::Float:
    case QMetaType::Double:
        return BoundKind::real;
    case QMetaType::QByteArray:
        return BoundKind::bytes;
    case QMetaType::QString:
        // A null string binds as NULL, while an empty but non-null one stays text.
        return value.toString().isNull() ? BoundKind::null : BoundKind::text;
    default:
        return BoundKind::text;
    }
}

qint64 integerOf(const QVariant& value)
{
    const int type = value.typeId();
    // Unsigned values keep their 64 bits: 18446744073709551615 comes out as -1.
    if (type == QMetaType::ULong || type == QMetaType::ULongLong)
        return qint64(value.toULongLong());
    return value.toLongLong();
}
